var lines = GetLineCount(0);
var out = [];
for (var i = 1; i <= lines; ++i) out.push(GetLineStr(i));
GoFileEnd();
InsText("\n" + lines + ":" + out.join("|") + ":" + GetLineStr(0) + ":" + IsTextSelected());
