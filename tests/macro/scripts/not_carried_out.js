FileReopenLatin1();
InsText("x");
Print();
FileReopenLatin1();
