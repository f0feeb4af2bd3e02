// The routines the compiler and the short string call, for a program of a
// real system that links against no library: x86 code, 16-bit or 32-bit,
// freestanding. ES = DS (real DOS: one segment; OS/2: a flat model), so the
// string instructions work on plain offsets or addresses; the direction
// flag is clear except inside memmove.
#include <cstddef>
#include <cstring>

extern "C" {

void* memcpy(void* to, const void* from, std::size_t count) noexcept {
  void* result = to;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return result;
}

void* memmove(void* to, const void* from, std::size_t count) noexcept {
  if (to <= from || count == 0) return memcpy(to, from, count);
  void* result = to;
  // Overlapping with the source below: copy from the end down.
  to = static_cast<char*>(to) + count - 1;
  from = static_cast<const char*>(from) + count - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(to), "+S"(from), "+c"(count) : : "memory");
  return result;
}

void* memset(void* to, int value, std::size_t count) noexcept {
  void* result = to;
  asm volatile("rep stosb" : "+D"(to), "+c"(count) : "a"(value) : "memory");
  return result;
}

int memcmp(const void* left, const void* right, std::size_t count) noexcept {
  if (count == 0) return 0;
  // repe cmpsb stops after the first byte that differs, or at the end.
  const auto* a = static_cast<const unsigned char*>(left);
  const auto* b = static_cast<const unsigned char*>(right);
  asm volatile("repe cmpsb" : "+S"(a), "+D"(b), "+c"(count) : : "memory", "cc");
  if (a[-1] == b[-1]) return 0;
  return a[-1] < b[-1] ? -1 : 1;
}

std::size_t strnlen(const char* text, std::size_t limit) noexcept {
  std::size_t length = 0;
  while (length < limit && text[length] != '\0') ++length;
  return length;
}

std::size_t strlen(const char* text) noexcept {
  std::size_t length = 0;
  while (text[length] != '\0') ++length;
  return length;
}

}  // extern "C"
