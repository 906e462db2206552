InsText("x");
