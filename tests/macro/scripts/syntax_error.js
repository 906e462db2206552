InsText("a");

var x = ;
