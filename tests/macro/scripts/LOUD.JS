InsText("loud");
