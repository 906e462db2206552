// The script's own variables win over methods of the same name.
var left = 2;
left += 1;
function up(n) { return n * 2; }
InsText(left + "," + up(left));
