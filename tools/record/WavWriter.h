#pragma once
#include <cstdint>
#include <cstdio>
#include <string>

#include "core/OutputFile.h"

// A 16-bit PCM WAV file written as samples arrive; the header's sizes are filled in by finish.
class WavWriter {
public:
    // Creates the file; throws FatalError naming it when it cannot be created.
    WavWriter(const std::string& path, int rate, int channels);
    ~WavWriter();

    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    void write(const int16_t* samples, size_t count);
    void finish();

private:
    void fail(const char* what);

    std::string path_;
    OutputFile output_;
    std::FILE* file_;  // output_'s stream while the file is open
    int rate_;
    int channels_;
    uint64_t dataBytes_ = 0;
};
