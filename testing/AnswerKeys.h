#pragma once

#include <QString>
#include <Qt>

class QKeyEvent;

// The keys that choose an answer in the test window: the keys A to E of the
// keyboard, whichever layout is active. A layout of Latin letters decides by
// the letter it types (on a French or Dvorak layout the key marked A is A);
// another layout (on a Russian one those keys type Ф И С В У) by the key's
// place on the keyboard, where the window system tells it, and otherwise by
// the Cyrillic letters of the Russian layout.
namespace AnswerKeys {

// A key press as the window system reports it.
struct KeyPress
{
    int key = 0;        // Qt::Key
    QString text;       // what the key types
    Qt::KeyboardModifiers modifiers;
    quint32 scanCode = 0; // the window system's own code of the key's place
    QString platform;     // the platform plugin's name, which says what scanCode means
};

KeyPress fromEvent(const QKeyEvent &event, const QString &platform);

// The answer a key press chooses, 1 (A) to 5 (E), or 0 when it chooses none.
// With Ctrl, Alt or Meta held a key is a command, not an answer.
int answerFor(const KeyPress &press);

} // namespace AnswerKeys
