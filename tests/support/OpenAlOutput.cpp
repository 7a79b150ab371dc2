/*
 * Steers OpenAL Soft through a generated config file and measures the recorded wave by running sox
 * and parsing its report. The config must be in place before the process first opens a device.
 */
#include "tests/support/OpenAlOutput.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace test {

OpenAlOutput::OpenAlOutput(Mode mode, const std::string& folder)
{
    const std::string conf = folder + "/alsoft.conf";
    std::ofstream out(conf, std::ios::trunc);
    out << "[general]\n";
    out << "channels = stereo\nsample-type = int16\nfrequency = 44100\n";
    if (mode == WaveFile) {
        wave_ = folder + "/out.wav";
        out << "drivers = wave\n\n[wave]\nfile = " << wave_ << "\n";
    } else {
        out << "drivers = null\n";
    }
    // Closed here so that the whole text is on disk before the path is published.
    out.close();
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    // This variable would override the drivers line of the config.
    unsetenv("ALSOFT_DRIVERS");
}

namespace {

std::string Run(const std::string& command)
{
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
            text.append(buffer, n);
        pclose(pipe);
    }
    return text;
}

// Reads the number after the first colon behind the label: "Length (seconds):  2.5" gives 2.5. The
// value is untouched when the label is missing.
bool Field(const std::string& text, const std::string& label, double& value)
{
    const size_t at = text.find(label);
    if (at == std::string::npos)
        return false;
    const size_t colon = text.find(':', at);
    if (colon == std::string::npos)
        return false;
    value = std::strtod(text.c_str() + colon + 1, nullptr);
    return true;
}

} // namespace

SoxMeasure MeasureWithSox(const std::string& path, double threshold)
{
    // The silence effect cuts what lies before the first loud sample; reversed, it cuts
    // the end too. stat writes to stderr.
    char level[32];
    std::snprintf(level, sizeof level, "%g", threshold);
    const std::string command = "sox '" + path + "' -n silence 1 0 " + level + " reverse silence 1 0 " + level +
                                " reverse stat 2>&1";
    const std::string text = Run(command);
    SoxMeasure m;
    // The run of spaces in the label must match sox's column layout. If sox cannot run, no label
    // is found and ok stays false.
    m.ok = Field(text, "Length (seconds)", m.seconds) && Field(text, "RMS     amplitude", m.rms);
    return m;
}

} // namespace test
