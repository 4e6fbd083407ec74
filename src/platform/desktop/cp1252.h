// The game's text is single-byte, in the Windows Western code page (1252): typed text arrives
// from SDL as UTF-8 and is turned into those bytes, and the fonts draw the bytes as its
// characters.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// The Unicode code point of a byte: 0x80..0x9F as the code page has them, every other byte as
// Latin-1 (which the code page follows there).
uint32_t Cp1252CodePoint(unsigned char byte);

// The byte of a code point in the code page; '?' for a character it has no byte for.
unsigned char Cp1252ByteOf(uint32_t codePoint);

// UTF-8 text as the code page's bytes, one per character: '?' for a character without a byte
// and for every byte that does not belong to a well-formed UTF-8 sequence.
std::string Utf8ToCp1252(std::string_view utf8);
