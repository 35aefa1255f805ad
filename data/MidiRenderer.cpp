#include "MidiRenderer.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

#include <sys/resource.h>

namespace {

// The sound fonts fluid-soundfont-gm installs: the one the system chose, then the package's own.
const char *const SoundFonts[] = {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2"};
// FluidSynth dithers its 16-bit output: silence comes out as samples of -1 to 1.
constexpr int SilenceFloor = 8;

// True when the WAV file's 16-bit samples hold more than silence. FluidSynth
// 2.4 writes a short silent file, and reports success, for a file it could not
// read at all; a melody without notes renders to silence as well.
bool hasSound(const QString &wavPath)
{
    QFile file(wavPath);
    if (!file.open(QIODevice::ReadOnly) || file.read(12).mid(8) != "WAVE")
        return false;
    int bits = 0;
    while (!file.atEnd()) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return false;
        const qint64 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        if (chunk.startsWith("fmt ")) {
            const QByteArray format = file.read(size);
            if (format.size() < 16)
                return false;
            bits = qFromLittleEndian<quint16>(format.constData() + 14);
            continue;
        }
        if (!chunk.startsWith("data") || bits != 16) {
            file.skip(size + (size & 1));
            continue;
        }
        for (qint64 left = size; left > 1;) {
            const QByteArray block = file.read(std::min<qint64>(left & ~qint64(1), 1 << 16));
            if (block.isEmpty())
                return false;
            left -= block.size();
            for (qsizetype i = 0; i + 1 < block.size(); i += 2) {
                if (std::abs(int(qFromLittleEndian<qint16>(block.constData() + i))) > SilenceFloor)
                    return true;
            }
        }
        return false;
    }
    return false;
}

// FluidSynth's last complaint ("fluidsynth: error: ..."), without the prefix.
QString lastError(const QByteArray &output)
{
    const QByteArray prefix("error: ");
    QString found;
    for (const QByteArray &line : output.split('\n')) {
        const qsizetype at = line.indexOf(prefix);
        if (at >= 0)
            found = QString::fromLocal8Bit(line.mid(at + prefix.size()).trimmed());
    }
    return found;
}

[[noreturn]] void fail(const QString &message)
{
    throw AppError(message, ErrorKind::MediaDevice);
}

} // namespace

MidiRenderer::MidiRenderer(const QString &program, const QString &soundFont, int timeoutMs, qint64 outputLimit)
    : m_program(program)
    , m_soundFont(soundFont)
    , m_timeoutMs(timeoutMs)
    , m_outputLimit(outputLimit)
{
    if (m_program.isEmpty())
        m_program = QStandardPaths::findExecutable(QStringLiteral("fluidsynth"));
    if (m_soundFont.isEmpty()) {
        for (const char *font : SoundFonts) {
            if (QFileInfo(QString::fromLatin1(font)).isFile()) {
                m_soundFont = QString::fromLatin1(font);
                break;
            }
        }
    }
}

bool MidiRenderer::isMidi(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray head = file.read(24);
    if (head.startsWith("MThd"))
        return true;
    return head.startsWith("RIFF") && head.mid(8, 4) == "RMID";
}

void MidiRenderer::render(const QString &midiPath, const QString &wavPath) const
{
    const QString name = QFileInfo(midiPath).fileName();
    if (m_program.isEmpty())
        fail(QStringLiteral("The melody %1 cannot be played: the MIDI synthesiser FluidSynth (fluidsynth) is not installed")
                 .arg(name));
    if (m_soundFont.isEmpty())
        fail(QStringLiteral("The melody %1 cannot be played: no General MIDI sound font is installed (fluid-soundfont-gm)")
                 .arg(name));
    QFile::remove(wavPath);

    QProcess synth;
    synth.setProcessChannelMode(QProcess::MergedChannels);
    const rlim_t outputLimit = rlim_t(m_outputLimit);
    synth.setChildProcessModifier([outputLimit] {
        // An endless melody must not fill the disk: a write past the limit ends the child.
        const rlimit limit{outputLimit, outputLimit};
        setrlimit(RLIMIT_FSIZE, &limit);
    });
    // -n -i: no MIDI input, no shell; -F: as fast as it goes, into the file.
    synth.start(m_program, {QStringLiteral("-n"), QStringLiteral("-i"), QStringLiteral("-q"), QStringLiteral("-F"),
                            wavPath, QStringLiteral("-T"), QStringLiteral("wav"), QStringLiteral("-r"),
                            QStringLiteral("44100"), m_soundFont, midiPath});
    if (!synth.waitForStarted())
        fail(QStringLiteral("The melody %1 cannot be played: %2 cannot be started").arg(name, m_program));
    if (!synth.waitForFinished(m_timeoutMs)) {
        synth.kill();
        synth.waitForFinished();
        QFile::remove(wavPath);
        fail(QStringLiteral("The melody %1 could not be rendered in %2 s").arg(name).arg(m_timeoutMs / 1000.0));
    }
    const qint64 size = QFileInfo(wavPath).size();
    if (size >= m_outputLimit) {
        QFile::remove(wavPath);
        fail(QStringLiteral("The melody %1 is too long to be played (over %2 MB of sound)")
                 .arg(name)
                 .arg(m_outputLimit / (1024 * 1024.0)));
    }
    if (synth.exitStatus() == QProcess::CrashExit || synth.exitCode() != 0 || !hasSound(wavPath)) {
        QFile::remove(wavPath);
        const QString reason = lastError(synth.readAll());
        fail(QStringLiteral("The melody %1 cannot be played: the file is damaged or holds no notes%2")
                 .arg(name, reason.isEmpty() ? QString() : QStringLiteral(" (%1)").arg(reason)));
    }
}
