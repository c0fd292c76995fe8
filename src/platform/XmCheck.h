#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// libopenmpt plays a cut or damaged XM file without a word, filling what is missing with
// silence. This walks the file's own structure (the header, every pattern, every instrument
// and its sample data) and says where the file falls short of what it declares: "" when the
// file holds everything, else a short description ("the file ends inside pattern 12: 3400
// bytes are missing"). Files that are not XM get "".
std::string xmShortfall(const uint8_t* data, size_t size);
