#pragma once

#include "TestSession.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <optional>

// Whose test in which lesson: a learner keeps one test in progress per lesson.
struct TestIdentity
{
    QString name;
    QString group;
    QString lesson; // the lesson row's title
    QString test;   // the lesson row's test file, as stored

    bool operator==(const TestIdentity &other) const
    {
        return name == other.name && group == other.group && lesson == other.lesson && test == other.test;
    }
    bool operator!=(const TestIdentity &other) const { return !(*this == other); }
};

// A test in progress as it is kept on disk: the draw, the answers, the slots
// opened and the slot last opened.
struct KeptTest
{
    TestIdentity identity;
    std::array<TestSlotState, TestSession::SlotCount + 1> drawn{}; // 1 to SlotCount
    std::array<bool, TestSession::SlotCount + 1> opened{};
    int currentSlot = 0;
    qint64 savedAt = 0; // milliseconds since the epoch: the newer of two places wins

    bool operator==(const KeptTest &other) const;
};

// Keeps the test in progress on disk as answers are given, so that a machine
// that stops in the middle of a test loses none of them. One file per learner
// and lesson, named by a hash of both, written through a temporary file and a
// rename: in a hidden folder of the course when the course folder can be
// written, otherwise in the user's data folder, in a folder of its own for
// each course. A file that is damaged, or not what it claims to be, is not there.
class TestProgress final
{
public:
    explicit TestProgress(const QString &courseFolder, const QString &dataFolder = userDataFolder());

    // The program's folder in the user's data (its own for each user of the machine).
    static QString userDataFolder();
    void setDataFolder(const QString &dataFolder) { m_dataFolder = dataFolder; }

    // The kept test of this learner in this lesson, if there is a sound one.
    std::optional<KeptTest> find(const TestIdentity &identity) const;
    // Keeps the test, replacing the one kept before; throws AppError when
    // neither place can be written.
    void keep(const KeptTest &test);
    // Nothing is kept for this learner in this lesson any more.
    void drop(const TestIdentity &identity);

    // The two places, as folders.
    QString courseStore() const;
    QString dataStore() const;
    static QString fileName(const TestIdentity &identity);

    static QByteArray encode(const KeptTest &test);
    // None for anything that is not a whole kept test.
    static std::optional<KeptTest> decode(const QByteArray &bytes);

private:
    static std::optional<KeptTest> readFrom(const QString &folder, const TestIdentity &identity);
    static bool writeTo(const QString &folder, const KeptTest &test, QString *reason);

    QString m_courseFolder;
    QString m_dataFolder;
    // The course folder refused a write once in this run: the data folder is used from then on.
    bool m_courseRefused = false;
};
