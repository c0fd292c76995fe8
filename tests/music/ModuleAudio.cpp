/*
 * Loads a module, renders it to the end in blocks, and keeps the samples, the loudest meter
 * reading per channel and the song position at requested frames. The level functions then work on
 * those stored samples, so renderAll has to run first.
 */
#include "ModuleAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

ModuleAudio::ModuleAudio(const std::vector<uint8_t>& bytes) {
    std::string error;
    renderer_ = ModuleRenderer::fromMemory(bytes.data(), bytes.size(), error);
    if (!renderer_) {
        ADD_FAILURE() << "the module does not load: " << error;
        return;
    }
    channelPeaks_.assign(size_t(renderer_->channels()), 0.0f);
}

void ModuleAudio::renderAll(const std::vector<size_t>& checkpoints) {
    if (!renderer_) return;
    constexpr size_t kChunk = 1024;
    std::vector<int16_t> buffer(kChunk * 2);
    size_t next = 0;
    for (;;) {
        // Blocks are cut to end exactly on a checkpoint: for 1500 they are 1024 and 476 frames.
        // Duplicates are each recorded; checkpoints beyond the song's end are not, leaving
        // positions_ shorter than the list.
        while (next < checkpoints.size() && checkpoints[next] <= frames()) {
            positions_.push_back({renderer_->order(), renderer_->row()});
            ++next;
        }
        size_t want = kChunk;
        if (next < checkpoints.size()) want = std::min(want, checkpoints[next] - frames());
        const size_t got = renderer_->render(buffer.data(), want);
        if (got == 0) break;
        samples_.insert(samples_.end(), buffer.begin(), buffer.begin() + std::ptrdiff_t(got * 2));
        for (size_t c = 0; c < channelPeaks_.size(); ++c)
            channelPeaks_[c] = std::max(channelPeaks_[c], renderer_->channelVu(int(c)));
    }
}

int ModuleAudio::peak(size_t from, size_t to) const {
    int p = 0;
    // Widened to int before abs, so -32768 counts as 32768.
    for (size_t i = from * 2; i < std::min(to, frames()) * 2; ++i)
        p = std::max(p, std::abs(int(samples_[i])));
    return p;
}

double ModuleAudio::rmsDb(size_t from, size_t to) const {
    to = std::min(to, frames());
    if (to <= from) return -200.0;
    double sum = 0;
    for (size_t i = from * 2; i < to * 2; ++i) sum += double(samples_[i]) * samples_[i];
    // Averages over both channels' samples; a constant 16384 gives 0.25, about -6.02 dB.
    const double meanSquare = sum / double((to - from) * 2) / (32768.0 * 32768.0);
    return meanSquare > 0 ? 10.0 * std::log10(meanSquare) : -200.0;
}
