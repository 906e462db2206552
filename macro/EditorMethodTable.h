#pragma once
// The methods of the script's Editor object: 315 commands and 60 functions, each reached by its
// name in any mix of upper and lower case. A command returns nothing; a function returns a
// text or a number. Several names are second names of one function and share its id.

#include <cstdint>
#include <span>
#include <string_view>

inline constexpr size_t kEditorCommandCount = 315;
inline constexpr size_t kEditorFunctionCount = 60;

struct EditorMethod {
  enum class Kind { Command, Function };
  Kind kind;
  // A command's place in the command table; a function's id (40001 and up).
  int32_t id;
  std::u16string_view name;  // as the table writes it
};

// Both tables, commands first, in table order; a method's position is its dispatch number.
std::span<const EditorMethod> EditorMethods();

// The first method whose name equals `name` ignoring ASCII case; null when there is none.
const EditorMethod* FindEditorMethod(std::u16string_view name);

// Function ids the host carries out by number.
namespace editor_fn {
inline constexpr int32_t GetFilename = 40001;
inline constexpr int32_t GetSelectedString = 40002;
inline constexpr int32_t GetLineStr = 40004;
inline constexpr int32_t GetLineCount = 40005;
inline constexpr int32_t IsTextSelected = 40007;
inline constexpr int32_t GetSelectLineFrom = 40008;
inline constexpr int32_t GetSelectColmFrom = 40009;
inline constexpr int32_t GetSelectLineTo = 40010;
inline constexpr int32_t GetSelectColmTo = 40011;
inline constexpr int32_t IsInsMode = 40012;
inline constexpr int32_t GetCharCode = 40013;
inline constexpr int32_t IsPossibleUndo = 40015;
inline constexpr int32_t IsPossibleRedo = 40016;
inline constexpr int32_t GetSaveFilename = 40018;
inline constexpr int32_t InputBox = 40021;
inline constexpr int32_t MessageBox = 40023;
inline constexpr int32_t ErrorMsg = 40024;
inline constexpr int32_t WarnMsg = 40025;
inline constexpr int32_t InfoMsg = 40026;
inline constexpr int32_t OkCancelBox = 40027;
inline constexpr int32_t YesNoBox = 40028;
inline constexpr int32_t Sleep = 40030;
inline constexpr int32_t FileOpenDialog = 40031;
inline constexpr int32_t FileSaveDialog = 40032;
inline constexpr int32_t FolderDialog = 40033;
inline constexpr int32_t GetClipboard = 40034;
inline constexpr int32_t SetClipboard = 40035;
inline constexpr int32_t LineColumnToIndex = 40038;
inline constexpr int32_t LineIndexToColumn = 40039;
inline constexpr int32_t GetViewLines = 40056;
inline constexpr int32_t GetViewColumns = 40057;
}  // namespace editor_fn
