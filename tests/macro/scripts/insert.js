// Names in any case, with and without the Editor prefix.
InsText("one ");
Editor.AddTail("two ");
instext("three ");
Editor.INSBOXTEXT(4);
