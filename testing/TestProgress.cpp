#include "TestProgress.h"

#include "AppError.h"
#include "CourseSchema.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

const QString Kind = QStringLiteral("korvelta-test");
constexpr int Version = 1;
// A kept test is a few kilobytes; anything much larger is not one.
constexpr qint64 MaxFileSize = 256 * 1024;
const QString Extension = QStringLiteral(".test");

QString hashOf(const QStringList &parts)
{
    // The parts end with a NUL each, so that no two lists give the same bytes.
    QByteArray bytes;
    for (const QString &part : parts)
        bytes += part.toUtf8() + '\0';
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

std::optional<int> intIn(const QJsonValue &value, int lowest, int highest)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (number != std::floor(number) || number < lowest || number > highest)
        return std::nullopt;
    return int(number);
}

std::optional<QString> text(const QJsonObject &object, const QString &key)
{
    const QJsonValue value = object.value(key);
    if (!value.isString())
        return std::nullopt;
    return value.toString();
}

// A folder of ours that a course folder could have made into a link elsewhere.
bool isLink(const QString &path)
{
    return QFileInfo(path).isSymLink();
}

} // namespace

bool KeptTest::operator==(const KeptTest &other) const
{
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        const TestSlotState &a = drawn.at(i);
        const TestSlotState &b = other.drawn.at(i);
        if (a.question != b.question || a.correct != b.correct || a.chosen != b.chosen)
            return false;
    }
    return identity == other.identity && opened == other.opened && currentSlot == other.currentSlot
        && savedAt == other.savedAt;
}

TestProgress::TestProgress(const QString &courseFolder, const QString &dataFolder)
    : m_courseFolder(courseFolder)
    , m_dataFolder(dataFolder)
{
}

QString TestProgress::userDataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

QString TestProgress::courseStore() const
{
    // Hidden: no lesson file is named so, and course pages do not show it.
    return QDir(m_courseFolder).filePath(QStringLiteral(".korvelta-progress"));
}

QString TestProgress::dataStore() const
{
    const QString course = QFileInfo(m_courseFolder).absoluteFilePath();
    return QDir(m_dataFolder).filePath(QStringLiteral("progress/") + hashOf({course}).left(32));
}

QString TestProgress::fileName(const TestIdentity &identity)
{
    return hashOf({identity.name, identity.group, identity.lesson, identity.test}) + Extension;
}

QByteArray TestProgress::encode(const KeptTest &test)
{
    QJsonArray slotArray;
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        const TestSlotState &slot = test.drawn.at(i);
        slotArray.append(QJsonArray{slot.question, int(slot.correct), int(slot.chosen), test.opened.at(i) ? 1 : 0});
    }
    const QJsonObject object{
        {QStringLiteral("kind"), Kind},
        {QStringLiteral("version"), Version},
        {QStringLiteral("name"), test.identity.name},
        {QStringLiteral("group"), test.identity.group},
        {QStringLiteral("lesson"), test.identity.lesson},
        {QStringLiteral("test"), test.identity.test},
        {QStringLiteral("current"), test.currentSlot},
        {QStringLiteral("savedAt"), double(test.savedAt)},
        {QStringLiteral("slots"), slotArray},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<KeptTest> TestProgress::decode(const QByteArray &bytes)
{
    if (bytes.size() > MaxFileSize)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    if (object.value(QStringLiteral("kind")).toString() != Kind || intIn(object.value(QStringLiteral("version")), Version, Version) != Version)
        return std::nullopt;

    KeptTest test;
    const auto name = text(object, QStringLiteral("name"));
    const auto group = text(object, QStringLiteral("group"));
    const auto lesson = text(object, QStringLiteral("lesson"));
    const auto file = text(object, QStringLiteral("test"));
    const auto current = intIn(object.value(QStringLiteral("current")), 0, TestSession::SlotCount);
    const QJsonValue savedAt = object.value(QStringLiteral("savedAt"));
    if (!name || !group || !lesson || !file || !current || !savedAt.isDouble() || !std::isfinite(savedAt.toDouble()))
        return std::nullopt;
    test.identity = {*name, *group, *lesson, *file};
    test.currentSlot = *current;
    test.savedAt = qint64(savedAt.toDouble());

    const QJsonValue slotsValue = object.value(QStringLiteral("slots"));
    if (!slotsValue.isArray() || slotsValue.toArray().size() != TestSession::SlotCount)
        return std::nullopt;
    const QJsonArray slotArray = slotsValue.toArray();
    for (int i = 1; i <= TestSession::SlotCount; ++i) {
        const QJsonValue slotValue = slotArray.at(i - 1);
        if (!slotValue.isArray() || slotValue.toArray().size() != 4)
            return std::nullopt;
        const QJsonArray slot = slotValue.toArray();
        const auto question = intIn(slot.at(0), 1, CourseSchema::MaxQuestions);
        const auto correct = intIn(slot.at(1), 0, 5);
        const auto chosen = intIn(slot.at(2), 0, 5);
        const auto opened = intIn(slot.at(3), 0, 1);
        if (!question || !correct || !chosen || !opened)
            return std::nullopt;
        test.drawn[i] = {*question, quint8(*correct), quint8(*chosen)};
        test.opened[i] = *opened == 1;
    }
    return test;
}

std::optional<KeptTest> TestProgress::readFrom(const QString &folder, const TestIdentity &identity)
{
    const QString path = QDir(folder).filePath(fileName(identity));
    const QFileInfo info(path);
    if (isLink(folder) || info.isSymLink() || !info.isFile() || info.size() > MaxFileSize)
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    std::optional<KeptTest> test = decode(file.read(MaxFileSize + 1));
    // A file under another learner's or lesson's name is not this one's.
    if (!test || test->identity != identity)
        return std::nullopt;
    return test;
}

std::optional<KeptTest> TestProgress::find(const TestIdentity &identity) const
{
    std::optional<KeptTest> inCourse = readFrom(courseStore(), identity);
    std::optional<KeptTest> inData = readFrom(dataStore(), identity);
    if (inCourse && inData)
        return inCourse->savedAt >= inData->savedAt ? inCourse : inData;
    return inCourse ? inCourse : inData;
}

bool TestProgress::writeTo(const QString &folder, const KeptTest &test, QString *reason)
{
    if (isLink(folder)) {
        *reason = QStringLiteral("%1 is a link").arg(folder);
        return false;
    }
    if (!QDir().mkpath(folder)) {
        *reason = QStringLiteral("cannot create %1").arg(folder);
        return false;
    }
    const QString path = QDir(folder).filePath(fileName(test.identity));
    // The link itself goes: the rename puts our file in its place, not at its target.
    if (isLink(path))
        QFile::remove(path);
    QSaveFile file(path);
    const QByteArray bytes = encode(test);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *reason = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

void TestProgress::keep(const KeptTest &test)
{
    KeptTest stamped = test;
    stamped.savedAt = QDateTime::currentMSecsSinceEpoch();
    const QString name = fileName(test.identity);
    QString reason;
    if (!m_courseRefused) {
        if (writeTo(courseStore(), stamped, &reason)) {
            QFile::remove(QDir(dataStore()).filePath(name));
            return;
        }
        m_courseRefused = true;
    }
    QString dataReason;
    if (writeTo(dataStore(), stamped, &dataReason)) {
        if (!isLink(courseStore()))
            QFile::remove(QDir(courseStore()).filePath(name));
        return;
    }
    throw AppError(reason.isEmpty() ? dataReason : reason + QStringLiteral("; ") + dataReason, ErrorKind::FileCreate);
}

void TestProgress::drop(const TestIdentity &identity)
{
    for (const QString &folder : {courseStore(), dataStore()}) {
        if (!isLink(folder))
            QFile::remove(QDir(folder).filePath(fileName(identity)));
    }
}
