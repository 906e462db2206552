InsText("before");
var n = 1;
GetLineStr(-1);
InsText("after");
