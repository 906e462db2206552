// The Editor object's method tables: both tables whole, names found in any case, function ids.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "macro/EditorMethodTable.h"
#include "macro/EditorMethods.h"

// Command rows fill indexes 0 to kEditorCommandCount - 1 and function rows follow them, so a row's
// kind follows from its index alone; the loop checks that split for every row.
TEST(EditorMethodTable, HoldsBothTablesCommandsFirst) {
  const auto methods = EditorMethods();
  ASSERT_EQ(methods.size(), kEditorCommandCount + kEditorFunctionCount);
  EXPECT_EQ(methods.front().name, u"FileNew");
  EXPECT_EQ(methods[kEditorCommandCount - 1].name, u"SetViewLeft");
  EXPECT_EQ(methods[kEditorCommandCount].name, u"GetFilename");
  EXPECT_EQ(methods.back().name, u"CreateMenu");
  for (size_t i = 0; i < methods.size(); ++i)
    EXPECT_EQ(methods[i].kind, i < kEditorCommandCount ? EditorMethod::Kind::Command : EditorMethod::Kind::Function) << i;
}

// Lookup ignores letter case but needs the whole name: a longer name ("InsText2"), a prefix
// ("InsTe"), the object's own name "Editor" and the empty string all give null.
TEST(EditorMethodTable, FindsNamesInAnyCase) {
  struct Row {
    std::u16string_view asked;
    std::u16string_view found;  // empty: none
  };
  const Row rows[] = {
      {u"InsText", u"InsText"},          {u"instext", u"InsText"},        {u"INSTEXT", u"InsText"},
      {u"getlinestr", u"GetLineStr"},    {u"1pageup", u"1PageUp"},        {u"CustMenu24", u"CustMenu24"},
      {u"getselectcolumnfrom", u"GetSelectColumnFrom"},                  {u"InsText2", u""},
      {u"", u""},                        {u"Editor", u""},                {u"InsTe", u""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.asked.begin(), row.asked.end()));
    const EditorMethod* method = FindEditorMethod(row.asked);
    if (row.found.empty()) {
      EXPECT_EQ(method, nullptr);
    } else {
      ASSERT_NE(method, nullptr);
      EXPECT_EQ(method->name, row.found);
    }
  }
}

// Ids are read from the table rows, so two spellings of one function, such as GetSelectColmFrom
// and GetSelectColumnFrom, come back with the same id.
TEST(EditorMethodTable, FunctionIdsFollowTheTable) {
  struct Row {
    std::u16string_view name;
    int32_t id;
  };
  // Second names share the id of the row before them; 40022 is not used.
  const Row rows[] = {{u"GetFilename", 40001},        {u"GetSaveFilename", 40018}, {u"GetSelectedString", 40002},
                      {u"GetLineStr", 40004},         {u"GetLineCount", 40005},    {u"IsTextSelected", 40007},
                      {u"GetSelectColmFrom", 40009},  {u"GetSelectColumnFrom", 40009},
                      {u"GetSelectColumnTo", 40011},  {u"ChangeWrapColumn", 40017}, {u"IsCurTypeExt", 40019},
                      {u"InputBox", 40021},           {u"MessageBox", 40023},       {u"Sleep", 40030},
                      {u"CreateMenu", 40058}};
  for (const Row& row : rows) {
    const EditorMethod* method = FindEditorMethod(row.name);
    ASSERT_NE(method, nullptr);
    EXPECT_EQ(method->id, row.id) << std::string(row.name.begin(), row.name.end());
  }
  // A set keeps each shared id once; being three short of kEditorFunctionCount means exactly three
  // function rows repeat an id that another row already has.
  std::set<int32_t> ids;
  for (const EditorMethod& m : EditorMethods()) {
    if (m.kind == EditorMethod::Kind::Function) ids.insert(m.id);
  }
  EXPECT_EQ(ids.count(40022), 0u);
  EXPECT_EQ(ids.size(), kEditorFunctionCount - 3);
}

// Names in CarriedOutCommands are those with a handler; each must match its table row exactly,
// letter case included, and be a command rather than a function.
TEST(EditorMethodTable, EveryCarriedOutCommandIsInTheTable) {
  const std::vector<std::u16string_view> names = CarriedOutCommands();
  EXPECT_FALSE(names.empty());
  // A handler registered under a misspelt name would never be reached.
  for (std::u16string_view name : names) {
    const EditorMethod* method = FindEditorMethod(name);
    ASSERT_NE(method, nullptr) << std::string(name.begin(), name.end());
    EXPECT_EQ(method->name, name);
    EXPECT_EQ(method->kind, EditorMethod::Kind::Command);
  }
  // FindEditorCommand answers for a command that is carried out, like InsText, and gives null for
  // FileReopenLatin1, which the script tests report as not carried out.
  EXPECT_NE(FindEditorCommand(u"InsText"), nullptr);
  EXPECT_EQ(FindEditorCommand(u"FileReopenLatin1"), nullptr);
}
