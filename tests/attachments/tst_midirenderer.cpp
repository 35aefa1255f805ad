/*
 * Tests MidiRenderer, which decides whether a file is MIDI and renders it to a WAV file through an
 * external synthesiser program. Each test writes its inputs into one temporary folder through
 * write. It then checks the detection result, the header and loudness of a rendered WAV, or the
 * AppError raised when rendering is refused. The refusal rows vary the program, time limit and
 * output limit through the four-argument constructor.
 */
#include "AppError.h"
#include "MediaFixtures.h"
#include "MidiRenderer.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// Melodies rendered to sound by FluidSynth's program, as the media player
// plays them where its back end has no MIDI synthesiser.
class TestMidiRenderer : public QObject
{
    Q_OBJECT

private slots:
    void isMidi_data();
    void isMidi();
    void rendersTheWholeMelody();
    void refusesWithAReason_data();
    void refusesWithAReason();

private:
    QString write(const QString &name, const QByteArray &bytes);
    // One folder serves the whole test object, so files stay across rows. write opens files
    // WriteOnly, which truncates anything an earlier row left.
    QTemporaryDir m_dir;
};

// Returns the full path, or an empty string when the file cannot be opened or is written short.
// Callers check the result with QVERIFY.
QString TestMidiRenderer::write(const QString &name, const QByteArray &bytes)
{
    QFile file(m_dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        return QString();
    return file.fileName();
}

void TestMidiRenderer::isMidi_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("midi");

    const QByteArray song = MediaFixtures::midi(500);
    // A RIFF wrapper around an ordinary MIDI file, with both of its size fields left at zero.
    QByteArray rmid = "RIFF" + QByteArray(4, '\0') + "RMIDdata" + QByteArray(4, '\0') + song;
    QTest::newRow("standard MIDI file") << "a.mid" << song << true;
    QTest::newRow("karaoke file is MIDI by its content") << "a.kar" << song << true;
    QTest::newRow("MIDI under another name") << "melody.dat" << song << true;
    QTest::newRow("RIFF MIDI") << "a.rmi" << rmid << true;
    // Detection goes by content, not by the .mid suffix, as this row and the .dat row show.
    QTest::newRow("WAV named .mid") << "wave.mid" << MediaFixtures::wav(100) << false;
    QTest::newRow("text named .mid") << "text.mid" << QByteArray("not a melody") << false;
    QTest::newRow("empty file") << "empty.mid" << QByteArray() << false;
}

void TestMidiRenderer::isMidi()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, midi);
    const QString path = write(name, bytes);
    QVERIFY(!path.isEmpty());
    QCOMPARE(MidiRenderer::isMidi(path), midi);
    // A missing file gives false rather than an exception.
    QVERIFY(!MidiRenderer::isMidi(m_dir.filePath(QStringLiteral("missing.mid"))));
}

void TestMidiRenderer::rendersTheWholeMelody()
{
    const QString midi = write(QStringLiteral("note.mid"), MediaFixtures::midi(1500));
    const QString wav = m_dir.filePath(QStringLiteral("note.wav"));
    MidiRenderer().render(midi, wav);

    QFile file(wav);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    QVERIFY(bytes.startsWith("RIFF"));
    QCOMPARE(bytes.mid(8, 4), QByteArray("WAVE"));
    // 16-bit stereo at 44.1 kHz: at least the note's 1.5 s of sound.
    QCOMPARE(qFromLittleEndian<quint16>(bytes.constData() + 22), quint16(2));
    // In the standard 44-byte WAV header, offset 22 holds the channel count and offset 24 the
    // sample rate.
    QCOMPARE(qFromLittleEndian<quint32>(bytes.constData() + 24), quint32(44100));
    // 44100 frames per second times 4 bytes per 16-bit stereo frame times 1.5 s is 264600 bytes.
    // Adding the 44-byte header gives 264644.
    QVERIFY2(bytes.size() >= 44 + 44100 * 4 * 3 / 2, qPrintable(QString::number(bytes.size())));
    // And the note sounds: the samples are not all silence.
    const auto *samples = reinterpret_cast<const qint16 *>(bytes.constData() + 44);
    int loudest = 0;
    // Reads every 16-bit sample after the header, from both channels, as signed little-endian
    // values.
    for (qsizetype i = 0; i < (bytes.size() - 44) / 2; ++i)
        loudest = std::max(loudest, std::abs(int(qFromLittleEndian(samples[i]))));
    // A peak above 1000, out of a range up to 32767, rules out silence.
    QVERIFY2(loudest > 1000, qPrintable(QString::number(loudest)));
}

void TestMidiRenderer::refusesWithAReason_data()
{
    QTest::addColumn<QByteArray>("midi");
    QTest::addColumn<QByteArray>("program"); // a stand-in for FluidSynth; empty for the real one
    QTest::addColumn<int>("timeoutMs");
    QTest::addColumn<QString>("message");

    const QByteArray song = MediaFixtures::midi(500);
    QTest::newRow("damaged file") << QByteArray("MThd but then nothing a player could use") << QByteArray() << 60000
                                  << "the file is damaged or holds no notes";
    QTest::newRow("a track without notes") << QByteArray::fromHex("4d546864000000060000000100604d54726b0000000400ff2f00")
                                           << QByteArray() << 60000 << "the file is damaged or holds no notes";
    QTest::newRow("synthesiser that cannot start") << song << QByteArray("/nonexistent/fluidsynth") << 60000
                                                   << "/nonexistent/fluidsynth cannot be started";
    // A program that exits with status 1 is reported like a damaged file, not as one that failed
    // to start.
    QTest::newRow("synthesiser that fails") << song << QByteArray("#!/bin/sh\nexit 1\n") << 60000
                                            << "the file is damaged or holds no notes";
    // A 300 ms limit appears in the message as 0.3 s.
    QTest::newRow("synthesiser that never ends") << song << QByteArray("#!/bin/sh\nexec sleep 30\n") << 300
                                                 << "could not be rendered in 0.3 s";
    // The stand-in writes 4 MB where 1 MB is allowed: the fifth argument is the WAV file.
    QTest::newRow("melody longer than the limit")
        << song << QByteArray("#!/bin/sh\nexec head -c 4194304 /dev/zero > \"$5\"\n") << 60000
        << "is too long to be played (over 1 MB of sound)";
}

void TestMidiRenderer::refusesWithAReason()
{
    QFETCH(QByteArray, midi);
    QFETCH(QByteArray, program);
    QFETCH(int, timeoutMs);
    QFETCH(QString, message);

    const QString song = write(QStringLiteral("song.mid"), midi);
    QString synthesiser;
    // Text starting with '/' is used as the program path without being written to disk. Other
    // non-empty text becomes an executable script, synth.sh. Empty text leaves the name empty.
    if (program.startsWith('/')) {
        synthesiser = QString::fromUtf8(program);
    } else if (!program.isEmpty()) {
        synthesiser = write(QStringLiteral("synth.sh"), program);
        QVERIFY(QFile::setPermissions(synthesiser, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }
    // The WAV path already holds a file, so the final check shows that a refused render removes
    // even an earlier file at that path.
    const QString wav = write(QStringLiteral("song.wav"), "an earlier file");
    try {
        // The stand-ins write no more than 1 MiB; the real synthesiser keeps its own limit.
        const qint64 limit = program.isEmpty() ? MidiRenderer::OutputLimit : 1024 * 1024;
        MidiRenderer(synthesiser, QString(), timeoutMs, limit).render(song, wav);
        QFAIL("rendered");
    } catch (const AppError &error) {
        // Every refusal is an AppError of kind MediaDevice whose message names the MIDI file.
        QCOMPARE(error.kind(), ErrorKind::MediaDevice);
        QVERIFY2(error.message().contains(message), qPrintable(error.message()));
        QVERIFY2(error.message().contains(QLatin1String("song.mid")), qPrintable(error.message()));
    }
    // Nothing half-made is left for the player to open.
    QVERIFY(!QFile::exists(wav));
}

QTEST_GUILESS_MAIN(TestMidiRenderer)
#include "tst_midirenderer.moc"
