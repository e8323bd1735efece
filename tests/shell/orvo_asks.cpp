// The application, asking the engine the question in its arguments as soon as
// it has launched, as a user asking in the chat would.
#include "companion/BookController.h"
#include "companion/MascotLiveView.h"
#include "engine/ChatModel.h"
#include "shell/AppDelegate.h"
#include "shell/Application.h"

int main(int argc, char** argv) {
    const QString question = argc > 1 ? QString::fromUtf8(argv[argc - 1]) : QStringLiteral("Czym jest deva?");
    return runApplication(argc, argv, true, [question](AppDelegate& delegate) {
        delegate.chat().setInput(question);
        delegate.chat().send();
    });
}
