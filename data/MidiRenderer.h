#pragma once

#include <QString>

// Renders a MIDI melody to a WAV file with FluidSynth's program and the
// General MIDI sound font. Qt Multimedia's FFmpeg back end, the only one that
// Debian builds of Qt 6.5 and later ship, has no MIDI synthesiser. The
// program runs as a child process: a damaged file from a course folder ends
// the child, not the course program.
class MidiRenderer final
{
public:
    static constexpr int DefaultTimeoutMs = 60000;
    // The most a melody may write: about 50 minutes of sound at 44.1 kHz
    // stereo. The limit holds for every file the synthesiser writes, and
    // FluidSynth 2.4 sizes a 64 MiB shared memory file for its sound server
    // connection at start.
    static constexpr qint64 OutputLimit = qint64(512) * 1024 * 1024;

    // Empty `program` and `soundFont` mean FluidSynth on PATH and Debian's default sound font.
    explicit MidiRenderer(const QString &program = QString(), const QString &soundFont = QString(),
                          int timeoutMs = DefaultTimeoutMs, qint64 outputLimit = OutputLimit);

    // True when the file holds a standard MIDI file ("MThd"), bare or in a RIFF
    // "RMID" wrapper, whatever its name (.mid, .kar, .rmi).
    static bool isMidi(const QString &path);

    // Writes the melody of `midiPath` as sound to `wavPath`. Throws AppError
    // (media device) saying why not: no synthesiser or sound font installed, a
    // damaged or silent file, a melody too long, too slow to render.
    void render(const QString &midiPath, const QString &wavPath) const;

private:
    QString m_program;
    QString m_soundFont;
    int m_timeoutMs;
    qint64 m_outputLimit;
};
