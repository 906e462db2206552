FileReopenSJIS();
InsText("x");
Print();
FileReopenSJIS();
