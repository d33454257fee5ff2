#pragma once
// --audio-out: the run's sound mixed through the loopback device and written as a 16-bit PCM WAV,
// with its peak, RMS, clipped samples and the clips that played in the report.

#include <string>

namespace app {

/// Opens the loopback device (mono, 48 kHz) before the game boots. False when it cannot open.
bool StartAudioCapture();
/// Writes what was mixed to `path` and adds the "audio" section to the report. False (logged to
/// stderr) when the file cannot be written.
bool FinishAudioCapture(const std::string& path);

} // namespace app
