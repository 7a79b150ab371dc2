#pragma once
#include <string>

namespace test {

// Where OpenAL Soft sends its output in a test: no output at all, or a wave file that
// sox can measure. It writes a config file and names it in ALSOFT_CONF; OpenAL reads
// it when the process first opens a device, so each test process picks one.
class OpenAlOutput {
public:
    enum Mode { Null, WaveFile };

    // folder: where the config and the wave file go.
    OpenAlOutput(Mode mode, const std::string& folder);

    const std::string& WavePath() const { return wave_; }

private:
    std::string wave_;
};

// What sox says of a wave file: its length and the RMS level of its loud part, from
// the first sample above the threshold to the last.
struct SoxMeasure {
    bool ok = false;
    double seconds = 0;
    double rms = 0;
};
SoxMeasure MeasureWithSox(const std::string& path, double threshold = 0.001);

} // namespace test
