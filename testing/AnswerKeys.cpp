#include "AnswerKeys.h"

#include <QKeyEvent>

#include <array>

namespace AnswerKeys {

namespace {

// The keys A to E by place: X11 and Wayland number the keys of a PC keyboard
// alike (the kernel's key codes plus 8).
constexpr std::array<quint32, 5> XkbKeyCodes = {38, 56, 54, 40, 26};
// What those keys type on the Russian layout.
const QString RussianLetters = QStringLiteral("ФИСВУ");

bool numbersKeysByPlace(const QString &platform)
{
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

// The letter the active layout gives the key, upper case; a null QChar for none.
QChar layoutLetter(const KeyPress &press)
{
    if (press.text.size() == 1 && press.text.at(0).isLetter())
        return press.text.at(0).toUpper();
    if (press.key > 0 && press.key <= 0xFFFF && QChar(char16_t(press.key)).isLetter())
        return QChar(char16_t(press.key)).toUpper();
    return {};
}

bool isLatin(QChar letter)
{
    return letter.script() == QChar::Script_Latin;
}

} // namespace

KeyPress fromEvent(const QKeyEvent &event, const QString &platform)
{
    return {event.key(), event.text(), event.modifiers(), event.nativeScanCode(), platform};
}

int answerFor(const KeyPress &press)
{
    if (press.modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return 0;
    const QChar letter = layoutLetter(press);
    if (letter.isNull())
        return 0;
    if (isLatin(letter)) {
        const int offset = letter.unicode() - u'A';
        return offset >= 0 && offset < 5 ? offset + 1 : 0;
    }
    if (numbersKeysByPlace(press.platform)) {
        for (int answer = 1; answer <= int(XkbKeyCodes.size()); ++answer) {
            if (XkbKeyCodes[answer - 1] == press.scanCode)
                return answer;
        }
        if (press.scanCode != 0)
            return 0;
    }
    const qsizetype russian = RussianLetters.indexOf(letter);
    return russian >= 0 ? int(russian) + 1 : 0;
}

} // namespace AnswerKeys
