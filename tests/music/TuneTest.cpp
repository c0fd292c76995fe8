// The soundtrack's patterns read as a tracker musician would read them: how much of the
// playing is performed with effects, how much the arrangement repeats itself, and whether the
// second climax is new music.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "assets/music/Instruments.h"
#include "assets/music/ShowTiming.h"
#include "assets/music/Tune.h"

namespace {

bool isNote(const XmCell& c) { return c.note >= 1 && c.note <= 96; }

// What a channel sounds after cell c: a key-off silences it, a note replaces it, anything else
// leaves it (a channel never heard yet sounds nothing).
void follow(std::map<int, int>& pitch, int ch, const XmCell& c) {
    if (c.note == kXmKeyOff) pitch[ch] = -1;
    else if (isNote(c)) pitch[ch] = c.note;
    else if (!pitch.count(ch)) pitch[ch] = -1;
}

// A semitone beside, or a minor ninth (by any octaves) above: heard as a wrong note.
bool rubsWith(int upper, int lower) {
    const int d = upper - lower;
    return (d % 12 + 12) % 12 == 1 || std::abs(d) == 1;
}
bool isPanning(const XmCell& c) { return c.effect == 0x08 || (c.volume >= 0xC0 && c.volume < 0xF0); }

// The performance commands a cell carries, panning left out: each effect by its letter (the
// extended ones by their sub-command, so a note delay and a retrigger count apart), and the
// volume column's slides as one.
std::set<std::string> performance(const XmCell& c) {
    std::set<std::string> out;
    if (c.effect == 0x0E) out.insert("E" + std::to_string(c.param >> 4));
    else if (c.effect != 0x08 && (c.effect != 0 || c.param != 0)) out.insert(std::to_string(c.effect));
    if (c.volume >= 0x60 && c.volume < 0xA0) out.insert("volume-column slide");
    if (c.volume >= 0xF0) out.insert("volume-column portamento");
    return out;
}

struct Figures {
    size_t notes = 0, pannedNotes = 0;
    std::map<std::string, size_t> notesWith;  // command -> notes played with it
};

// A note is played with a command when its own cell or a later cell before the channel's next
// note or key off carries it.
Figures figures(const XmModule& m) {
    Figures f;
    for (int ch = 0; ch < m.channels; ++ch) {
        std::set<std::string> current;
        bool sounding = false;
        auto close = [&] {
            if (sounding)
                for (const std::string& c : current) ++f.notesWith[c];
            current.clear();
            sounding = false;
        };
        for (uint8_t o : m.orders) {
            const XmPattern& p = m.patterns[o];
            for (int r = 0; r < p.rows; ++r) {
                const XmCell& c = p.at(r, ch);
                if (isNote(c) || c.note == kXmKeyOff) close();
                if (isNote(c)) {
                    ++f.notes;
                    f.pannedNotes += isPanning(c);
                    sounding = true;
                }
                if (sounding) {
                    std::set<std::string> cmds = performance(c);
                    current.insert(cmds.begin(), cmds.end());
                }
            }
        }
        close();
    }
    return f;
}

class Tune : public ::testing::Test {
protected:
    static void SetUpTestSuite() { module_ = new XmModule(music::composeTune()); }
    static void TearDownTestSuite() { delete module_; }
    static XmModule* module_;
};
XmModule* Tune::module_ = nullptr;

}  // namespace

TEST_F(Tune, IsPlayedWithEffectsAndPansOnlyWhereItMoves) {
    const Figures f = figures(*module_);
    ASSERT_GT(f.notes, 3000u);
    std::string used;
    int common = 0;
    for (const auto& [command, n] : f.notesWith) {
        used += command + ": " + std::to_string(n) + "  ";
        if (n * 100 >= f.notes) ++common;
    }
    EXPECT_GE(common, 4) << "commands on at least 1 % of " << f.notes << " notes; " << used;
    std::printf("%zu notes, %zu set the panning; %s\n", f.notes, f.pannedNotes, used.c_str());
    EXPECT_LE(f.pannedNotes * 100, f.notes * 20)
        << f.pannedNotes << " of " << f.notes << " notes set the panning";
}

// A block is sixteen rows of one channel, its notes and instruments; a tune that loops a few
// bars has few different ones.
TEST_F(Tune, ArrangementKeepsMoving) {
    size_t blocks = 0, distinct = 0;
    for (int ch = 0; ch < module_->channels; ++ch) {
        std::set<std::vector<int>> seen;
        for (uint8_t o : module_->orders) {
            const XmPattern& p = module_->patterns[o];
            for (int b = 0; b < p.rows; b += 16) {
                std::vector<int> key;
                for (int r = b; r < b + 16 && r < p.rows; ++r)
                    key.push_back(p.at(r, ch).note << 8 | p.at(r, ch).instrument);
                seen.insert(key);
                ++blocks;
            }
        }
        distinct += seen.size();
    }
    EXPECT_GE(distinct * 100, blocks * 30) << distinct << " distinct of " << blocks << " blocks";
}

// The kit settles: each kind of section plays one kick-and-snare bar and one hat bar over and
// over, varied only by its fills, its endings and the hits at the show's events, so at most a
// third of the bars of 16 rows that the kick or snare (or the hats) play in are distinct.
TEST_F(Tune, TheDrumsSettleIntoAGroove) {
    for (const std::vector<int>& channels : {std::vector<int>{music::kKickChannel, music::kSnareChannel},
                                             std::vector<int>{music::kHatChannel}}) {
        std::set<std::vector<int>> seen;
        size_t bars = 0;
        for (uint8_t o : module_->orders) {
            const XmPattern& p = module_->patterns[o];
            for (int b = 0; b + 16 <= p.rows; b += 16) {
                std::vector<int> key;
                bool plays = false;
                for (int ch : channels)
                    for (int r = b; r < b + 16; ++r) {
                        const XmCell& c = p.at(r, ch);
                        key.push_back(isNote(c) ? c.instrument : 0);
                        plays = plays || isNote(c);
                    }
                if (!plays) continue;
                ++bars;
                seen.insert(key);
            }
        }
        EXPECT_LE(seen.size() * 3, bars) << seen.size() << " distinct bars of " << bars << " on channel "
                                         << channels.front();
    }
}

// The hats drive the groove instead of whispering under it: in the bars the kick plays, the
// closed hat's middle volume and the open hat's and shaker's are at a third of full scale or
// near it, and a closed hat's quietest sixteenth is still heard.
TEST_F(Tune, TheHatLayerIsNotBuried) {
    std::map<uint8_t, std::vector<int>> volumes;  // instrument -> its written volumes
    for (uint8_t o : module_->orders) {
        const XmPattern& p = module_->patterns[o];
        for (int b = 0; b + 16 <= p.rows; b += 16) {
            bool kit = false;
            for (int r = b; r < b + 16; ++r) kit = kit || isNote(p.at(r, music::kKickChannel));
            if (!kit) continue;
            for (int r = b; r < b + 16; ++r)
                for (int ch : {music::kHatChannel, music::kPercChannel}) {
                    const XmCell& c = p.at(r, ch);
                    if (isNote(c) && c.volume >= 0x10 && c.volume <= 0x50) volumes[c.instrument].push_back(c.volume - 0x10);
                }
        }
    }
    struct Case { uint8_t instrument; const char* name; int median, least; };
    for (const Case& c : {Case{music::kClosedHat, "closed hat", 20, 12}, Case{music::kOpenHat, "open hat", 26, 20},
                          Case{music::kShaker, "shaker", 15, 12}}) {
        std::vector<int>& v = volumes[c.instrument];
        ASSERT_FALSE(v.empty()) << c.name;
        std::sort(v.begin(), v.end());
        EXPECT_GE(v[v.size() / 2], c.median) << c.name << ": middle volume";
        EXPECT_GE(v.front(), c.least) << c.name << ": quietest";
    }
}

// A held note's vibrato stays a shimmer: no written vibrato (the effect or the volume column's)
// is deeper than two steps, about a quarter of a semitone either way.
TEST_F(Tune, TheVibratoStaysNarrow) {
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r)
            for (int ch = 0; ch < module_->channels; ++ch) {
                const XmCell& c = p.at(r, ch);
                if (c.effect == 0x04) {
                    EXPECT_LE(c.param & 0x0F, 2) << "order " << o << " row " << r << " ch " << ch;
                }
                if (c.volume >= 0xB0 && c.volume < 0xC0) {
                    EXPECT_LE(c.volume & 0x0F, 2) << "order " << o << " row " << r << " ch " << ch;
                }
            }
    }
}

// The environment object's section against the particle scenes' opening, order by order:
// of the cells either one uses, at least half differ.
TEST_F(Tune, SecondClimaxIsNewMusic) {
    for (int i = 0; i < 4; ++i) {
        const XmPattern& a = module_->patterns[module_->orders[size_t(26 + i)]];
        const XmPattern& b = module_->patterns[module_->orders[size_t(11 + i)]];
        size_t used = 0, differ = 0;
        for (size_t c = 0; c < a.cells.size(); ++c) {
            const XmCell &x = a.cells[c], &y = b.cells[c];
            if (x.empty() && y.empty()) continue;
            ++used;
            differ += x.note != y.note || x.instrument != y.instrument || x.volume != y.volume ||
                      x.effect != y.effect || x.param != y.param;
        }
        EXPECT_GE(differ * 2, used) << "order " << 26 + i << " repeats order " << 11 + i << ": " << differ
                                    << " of " << used << " cells differ";
    }
}

// The hook is not the whole tune: the lead's patterns that open like the crater's theme or its
// reply (the same rhythm and intervals in the first bar, in any octave) are at most a third of
// the song; the rest of the lead's patterns carry other lines.
TEST_F(Tune, HookOpensAtMostAThirdOfThePatterns) {
    auto opening = [&](int order) {
        const XmPattern& p = module_->patterns[module_->orders[size_t(order)]];
        std::vector<int> line;
        int first = -1;
        for (int r = 0; r < 16; ++r) {
            const XmCell& c = p.at(r, music::kLeadChannel);
            if (!isNote(c)) continue;
            if (first < 0) first = c.note;
            line.push_back(r * 1000 + (c.note - first));
        }
        return line;
    };
    // The theme and its reply are the crater part's first two patterns with a line.
    std::vector<std::vector<int>> hook;
    for (int o = 0; o < int(module_->orders.size()) && hook.size() < 2; ++o)
        if (opening(o).size() >= 4) hook.push_back(opening(o));
    ASSERT_EQ(hook.size(), 2u);
    int withHook = 0, withLine = 0;
    std::string where;
    for (int o = 0; o < int(module_->orders.size()); ++o) {
        const std::vector<int> line = opening(o);
        if (line.size() < 3) continue;
        ++withLine;
        if (line == hook[0] || line == hook[1]) {
            ++withHook;
            where += " " + std::to_string(o);
        }
    }
    EXPECT_LE(withHook * 3, int(module_->orders.size())) << "the hook opens orders" << where;
    EXPECT_GE(withLine - withHook, 8) << "patterns with a line of their own";
}

// Under a tune the arpeggio steps back: in every pattern where the lead plays, the arpeggio's
// notes average at most two thirds of the lead's volume (3.5 dB under it) and it rests for
// at least a quarter of the rows, so the line is heard above the accompaniment.
// Wherever the line sounds, the arpeggio stands well back: each of its notes at least ten
// volume steps under the line's note, and few of them (a run at a phrase's end, not a figure
// running under the tune).
TEST_F(Tune, TheArpeggioStepsBackUnderTheLead) {
    auto volumeOf = [](const XmCell& c) { return c.volume >= 0x10 && c.volume <= 0x50 ? c.volume - 0x10 : 64; };
    int patternsWithBoth = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        int leadNotes = 0, arpNotes = 0, leadVolume = -1;
        std::string loud;
        for (int r = 0; r < p.rows; ++r) {
            const XmCell& lead = p.at(r, music::kLeadChannel);
            if (lead.note == kXmKeyOff) leadVolume = -1;
            else if (isNote(lead)) leadVolume = volumeOf(lead), ++leadNotes;
            const XmCell& arp = p.at(r, music::kArpChannel);
            if (!isNote(arp)) continue;
            ++arpNotes;
            if (leadVolume >= 0 && volumeOf(arp) > leadVolume - 10)
                loud += " row " + std::to_string(r) + ": " + std::to_string(volumeOf(arp)) + " against " +
                        std::to_string(leadVolume) + ";";
        }
        EXPECT_EQ(loud, "") << "order " << o << ": arpeggio notes too near the line's level";
        if (leadNotes < 4 || arpNotes == 0) continue;
        ++patternsWithBoth;
        EXPECT_LE(arpNotes, p.rows / 4) << "order " << o << ": arpeggio notes under the tune";
    }
    EXPECT_GE(patternsWithBoth, 8);
}

// The theme's cell comes back in later parts, but the bars after it are developed, not copied:
// a return shares at most half of the statement's later notes (same row, same interval from
// the first note).
TEST_F(Tune, TheThemeIsDevelopedNotRepeated) {
    auto line = [&](size_t o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        std::vector<std::pair<int, int>> notes;  // row, pitch
        for (int r = 0; r < p.rows; ++r)
            if (isNote(p.at(r, music::kLeadChannel))) notes.push_back({r, p.at(r, music::kLeadChannel).note});
        return notes;
    };
    auto opening = [&](const std::vector<std::pair<int, int>>& n) {
        std::vector<int> steps;
        for (size_t i = 1; i < n.size() && n[i].first < 16; ++i) steps.push_back(n[i].second - n[i - 1].second);
        return steps;
    };
    // The statement: the first pattern of the crater's part whose line opens with four notes.
    size_t first = 0;
    while (first < module_->orders.size() && opening(line(first)).size() < 4) ++first;
    ASSERT_LT(first, module_->orders.size());
    const auto statement = line(first);
    std::set<std::pair<int, int>> later;
    for (const auto& [r, pitch] : statement)
        if (r >= 16) later.insert({r, pitch - statement.front().second});
    int returns = 0;
    for (size_t o = first + 1; o < module_->orders.size(); ++o) {
        const auto n = line(o);
        if (n.empty() || opening(n) != opening(statement)) continue;
        ++returns;
        size_t shared = 0;
        for (const auto& [r, pitch] : n) shared += r >= 16 && later.count({r, pitch - n.front().second});
        EXPECT_LE(shared * 2, later.size()) << "order " << o << " repeats the theme's later bars";
    }
    EXPECT_GE(returns, 3);
}

// The chorus's hook is a tune to sing back: the lead's first two bars where the particle scenes
// open move mostly by step (at least 60 % of the intervals a tone or a semitone, none of an
// octave), a third of their notes are pushed off the eighths, the one leap (of a fourth or more)
// is a sixth or more up into the top note, which is held; the second half replies instead of
// opening the same way again; and the motif comes back: every chorus pattern (in any key) opens
// with the same intervals, in at least three parts of the show. One-row grace notes are
// ornaments and are left out.
TEST_F(Tune, TheChorusHookIsAStepwiseMotifThatReturns) {
    struct Note {
        int row, pitch;
    };
    auto line = [&](size_t o, int from, int to) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        std::vector<Note> notes;
        for (int r = from; r < to; ++r) {
            if (!isNote(p.at(r, music::kLeadChannel))) continue;
            if (r + 1 < p.rows && isNote(p.at(r + 1, music::kLeadChannel))) continue;  // a grace note
            notes.push_back({r, p.at(r, music::kLeadChannel).note});
        }
        return notes;
    };
    auto intervals = [](const std::vector<Note>& n) {
        std::vector<int> d;
        for (size_t i = 1; i < n.size(); ++i) d.push_back(n[i].pitch - n[i - 1].pitch);
        return d;
    };
    const size_t chorus = size_t(music::showParts()[2].firstOrder);
    const std::vector<Note> motif = line(chorus, 0, 32);
    ASSERT_GE(motif.size(), 6u);
    const std::vector<int> shape = intervals(motif);
    int steps = 0, leaps = 0, offBeat = 0;
    for (size_t i = 0; i < shape.size(); ++i) {
        const int d = std::abs(shape[i]);
        steps += d >= 1 && d <= 2;
        leaps += d >= 5;
        EXPECT_LT(d, 12) << "an octave jump into row " << motif[i + 1].row;
    }
    for (const Note& n : motif) offBeat += n.row % 2;
    EXPECT_GE(steps * 10, int(shape.size()) * 6) << steps << " steps of " << shape.size();
    // Syncopated: a third of its notes start a sixteenth off the eighths.
    EXPECT_GE(offBeat * 3, int(motif.size())) << offBeat << " of " << motif.size() << " notes on odd rows";
    // One leap, a sixth or more up into the peak, which is held.
    EXPECT_EQ(leaps, 1);
    size_t top = 0;
    for (size_t i = 1; i < motif.size(); ++i)
        if (motif[i].pitch > motif[top].pitch) top = i;
    ASSERT_GT(top, 0u);
    EXPECT_GE(shape[top - 1], 8) << "the leap into the top note";
    const int held = top + 1 < motif.size() ? motif[top + 1].row - motif[top].row : 32 - motif[top].row;
    EXPECT_GE(held, 4) << "the motif's top note";
    // The answer two bars on does not open like the motif: it replies.
    std::vector<int> opening = intervals(line(chorus, 0, 16)), answer = intervals(line(chorus, 32, 48));
    opening.resize(std::min<size_t>(opening.size(), 2));
    answer.resize(std::min<size_t>(answer.size(), 2));
    EXPECT_NE(answer, opening) << "the answer";
    std::set<std::string> parts;
    std::string where;
    int returns = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        if (intervals(line(o, 0, 32)) != shape) continue;
        ++returns;
        where += " " + std::to_string(o);
        for (const music::ShowPart& part : music::showParts())
            if (int(o) >= part.firstOrder && int(o) <= part.lastOrder) parts.insert(part.name);
    }
    EXPECT_GE(returns, 6) << "patterns opening with the hook:" << where;
    EXPECT_GE(parts.size(), 3u) << "patterns opening with the hook:" << where;
}

// The lead reads clean: its echo (or the descant on the echo's channel) never sounds a
// semitone from the line's own note, and one-row grace notes stay an ornament, at most a
// fifth of the line's notes in any pattern.
TEST_F(Tune, TheEchoNeverRubsAgainstTheLine) {
    int lead = -1, echo = -1;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        int notes = 0, graces = 0;
        for (int r = 0; r < p.rows; ++r) {
            for (auto [ch, pitch] : {std::pair{music::kLeadChannel, &lead}, std::pair{music::kEchoChannel, &echo}}) {
                const XmCell& c = p.at(r, ch);
                if (c.note == kXmKeyOff) *pitch = -1;
                if (isNote(c)) *pitch = c.note;
            }
            if (lead >= 0 && echo >= 0) {
                const int d = std::abs(lead - echo) % 12;
                EXPECT_TRUE(d != 1 && d != 11) << "order " << o << " row " << r << ": lead " << lead
                                               << " against " << echo;
            }
            if (!isNote(p.at(r, music::kLeadChannel))) continue;
            ++notes;
            graces += r + 1 < p.rows && p.at(r + 1, music::kLeadChannel).note != kXmNoNote;
        }
        if (notes >= 8) {
            EXPECT_LE(graces * 5, notes) << "order " << o << ": " << graces << " grace notes";
        }
    }
}

// No sour held notes: wherever the lead or the echo channel holds a note for more than a row
// (a slide counted at the note it slides to), it never sits a minor ninth (or a semitone) above
// a pad or bass note sounding with it, nor a semitone beside one, nor a major seventh over the
// bass; and the bass never sits a semitone above a pad tone (a major seventh under it). A
// major seventh over the bass passes where the pad also holds the bass's major third, which
// makes the seventh a chord of its own.
TEST_F(Tune, HeldNotesNeverRub) {
    struct Voice {
        int ch, pitch = -1;
    };
    std::vector<Voice> under = {{music::kBassChannel}};
    for (int v = 0; v < 3; ++v) under.push_back({music::kPadChannel + v});
    std::vector<Voice> lines = {{music::kLeadChannel}, {music::kEchoChannel}};
    auto follow = [](const XmCell& c, int& pitch) {
        if (c.note == kXmKeyOff) pitch = -1;
        else if (isNote(c)) pitch = c.note;
    };
    // A rub must last two rows in a row to count: a passing note against a chord change is heard
    // as one. Not so where the line strikes its note (or lands a slide on it) and holds it on: a
    // note taken a row early against the chord it leaves is heard from its first row, however
    // soon the chord moves to meet it.
    std::map<std::pair<int, int>, int> run;  // (channel, channel) -> rows rubbing so far
    std::string found;
    int rubs = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            for (Voice& l : lines) follow(p.at(r, l.ch), l.pitch);
            for (Voice& v : under) follow(p.at(r, v.ch), v.pitch);
            auto check = [&](int hi, int hiPitch, int lo, int loPitch, bool rub, bool struckAndHeld = false) {
                int& n = run[{hi, lo}];
                n = hiPitch >= 0 && loPitch >= 0 && rub ? n + 1 : 0;
                if (n == 1 && struckAndHeld) n = 2;
                if (n == 2 && rubs++ < 60)
                    found += " order " + std::to_string(o) + " row " + std::to_string(r - 1) + ": " +
                             std::to_string(hiPitch) + " on ch " + std::to_string(hi) + " against " +
                             std::to_string(loPitch) + " on ch " + std::to_string(lo) + ";";
            };
            const int bass = under[0].pitch;
            bool majorThird = false;
            for (size_t i = 1; i < under.size(); ++i)
                majorThird = majorThird || (under[i].pitch >= 0 && ((under[i].pitch - bass) % 12 + 12) % 12 == 4);
            for (const Voice& l : lines) {
                const bool held = isNote(p.at(r, l.ch)) && r + 1 < p.rows && p.at(r + 1, l.ch).note == kXmNoNote;
                for (const Voice& v : under) {
                    const int d = ((l.pitch - v.pitch) % 12 + 12) % 12;
                    check(l.ch, l.pitch, v.ch, v.pitch,
                          d == 1 || std::abs(l.pitch - v.pitch) == 1 || (v.ch == music::kBassChannel && d == 11 && !majorThird) ||
                              (v.ch != music::kBassChannel && d == 11 && (bass < 0 || (v.pitch - bass) % 12 != 0)),
                          held);
                }
            }
            for (size_t i = 1; i < under.size(); ++i) {
                const int d = ((under[i].pitch - bass) % 12 + 12) % 12;
                check(under[0].ch, bass, under[i].ch, under[i].pitch, d == 1 || (d == 11 && !majorThird));
            }
        }
    }
    EXPECT_EQ(rubs, 0) << found;
}

// Nor on a beat, however short: where the lead or a voice under it strikes a note on a beat
// row, the lead's note is never a minor ninth (or a semitone) above a pad or bass note
// sounding with it, nor a semitone beside one. An appoggiatura that leans on the chord a
// semitone off is heard as a wrong note there.
TEST_F(Tune, NoRubIsStruckOnTheBeat) {
    const std::vector<int> under = {music::kBassChannel, music::kPadChannel, music::kPadChannel + 1,
                                    music::kPadChannel + 2};
    std::map<int, int> pitch;  // channel -> sounding note, or -1
    std::string found;
    int rubs = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            for (int ch : {int(music::kLeadChannel), under[0], under[1], under[2], under[3]}) {
                follow(pitch, ch, p.at(r, ch));
            }
            const int lead = pitch[music::kLeadChannel];
            if (r % 4 != 0 || lead < 0) continue;
            for (int ch : under) {
                if (pitch[ch] < 0 || !(isNote(p.at(r, music::kLeadChannel)) || isNote(p.at(r, ch)))) continue;
                if (rubsWith(lead, pitch[ch])) {
                    ++rubs;
                    found += " order " + std::to_string(o) + " row " + std::to_string(r) + ": " + std::to_string(lead) +
                             " against " + std::to_string(pitch[ch]) + " on ch " + std::to_string(ch) + ";";
                }
            }
        }
    }
    EXPECT_EQ(rubs, 0) << found;
}

// Nor where the chord changes under a note still ringing: on every row where the bass or the
// pad strikes, neither the lead nor the echo channel (its repeat or the descant) sounds a
// semitone or a minor ninth from a tone of the new chord, so no note rings sour into a downbeat.
TEST_F(Tune, NothingRingsSourIntoAChange) {
    const std::vector<int> under = {music::kBassChannel, music::kPadChannel, music::kPadChannel + 1,
                                    music::kPadChannel + 2};
    const std::vector<int> lines = {music::kLeadChannel, music::kEchoChannel};
    std::map<int, int> pitch;  // channel -> sounding note, or -1
    std::string found;
    int rubs = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            bool change = false;
            for (int ch : {under[0], under[1], under[2], under[3], lines[0], lines[1]}) {
                const XmCell& c = p.at(r, ch);
                follow(pitch, ch, c);
                if (isNote(c) && c.instrument != 0 && ch != lines[0] && ch != lines[1]) change = true;
            }
            if (!change) continue;
            for (int line : lines)
                for (int ch : under) {
                    if (pitch[line] < 0 || pitch[ch] < 0) continue;
                    if (rubsWith(pitch[line], pitch[ch])) {
                        ++rubs;
                        found += " order " + std::to_string(o) + " row " + std::to_string(r) + ": " +
                                 std::to_string(pitch[line]) + " on ch " + std::to_string(line) + " against " +
                                 std::to_string(pitch[ch]) + " on ch " + std::to_string(ch) + ";";
                    }
                }
        }
    }
    EXPECT_EQ(rubs, 0) << found;
}

// The middle of the mix is left to the line: the arpeggio plays above every pad tone sounding
// with it, never in the pad's octave; while the lead holds a note the bass stays at G-2 or
// under and the pad strikes nothing above D-4.
TEST_F(Tune, TheMiddleIsLeftToTheLine) {
    int lead = -1, pad[3] = {-1, -1, -1};
    int checkedArp = 0, checkedBass = 0;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            auto follow = [&](int ch, int& pitch) {
                const XmCell& c = p.at(r, ch);
                if (c.note == kXmKeyOff) pitch = -1;
                else if (isNote(c)) pitch = c.note;
            };
            follow(music::kLeadChannel, lead);
            for (int v = 0; v < 3; ++v) follow(music::kPadChannel + v, pad[v]);
            const XmCell& arp = p.at(r, music::kArpChannel);
            if (isNote(arp)) {
                ++checkedArp;
                for (int v : pad)
                    EXPECT_GT(int(arp.note), v) << "order " << o << " row " << r << ": arpeggio under the pad";
            }
            for (int v = 0; v < 3; ++v) {
                const XmCell& c = p.at(r, music::kPadChannel + v);
                // (The last chord is struck whole, the lead holding one of its tones.)
                if (isNote(c) && c.instrument != 0 && lead >= 0 && o + 1 < module_->orders.size()) {
                    EXPECT_LE(int(c.note), 4 * 12 + 2 + 1) << "order " << o << " row " << r << ": pad above D-4 under the line";
                }
            }
            const XmCell& bass = p.at(r, music::kBassChannel);
            if (isNote(bass) && lead >= 0) {
                ++checkedBass;
                EXPECT_LE(bass.note, 12 * 2 + 7 + 1) << "order " << o << " row " << r << ": bass above G-2";
            }
        }
    }
    EXPECT_GT(checkedArp, 300);
    EXPECT_GT(checkedBass, 500);
}

// The bass and the kick share no octave: no bass note under A-1, where the kick's boom rests,
// and a bass note struck with the kick starts under its level and comes back to it on the next
// row, once the boom has passed.
TEST_F(Tune, TheBassMakesRoomForTheKick) {
    const int a1 = 12 + 9 + 1;
    int ducked = 0;
    std::string found;
    for (size_t o = 0; o < module_->orders.size(); ++o) {
        const XmPattern& p = module_->patterns[module_->orders[o]];
        for (int r = 0; r < p.rows; ++r) {
            const XmCell& bass = p.at(r, music::kBassChannel);
            if (!isNote(bass)) continue;
            if (bass.note < a1) found += " order " + std::to_string(o) + " row " + std::to_string(r) + ";";
            if (!isNote(p.at(r, music::kKickChannel)) || r + 1 >= p.rows) continue;
            const XmCell& after = p.at(r + 1, music::kBassChannel);
            if (after.note != 0 || after.volume < 0x10 || after.volume > 0x50) continue;
            EXPECT_LT(bass.volume, after.volume) << "order " << o << " row " << r;
            ++ducked;
        }
    }
    EXPECT_EQ(found, "") << "bass notes in the kick's octave";
    EXPECT_GT(ducked, 100);
}
