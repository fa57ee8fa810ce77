// CBLIDGenerator: the id counter of one book. Styles, sheets, font faces
// and every other record of a book that carries an id take theirs from it,
// so ids never collide within a book. First id 1.
#pragma once

#include <cstdint>

class CBLIDGenerator {
 public:
  CBLIDGenerator() = default;
  virtual void DeletingDestructor() { delete this; }  // 0

  // Takes the value, then raises it.
  int32_t Take() { return next_++; }
  int32_t Peek() const { return next_; }

 protected:
  virtual ~CBLIDGenerator() = default;

 private:
  int32_t next_ = 1;
};

class BLPackage;

// The book's next id: from its id counter, or from its fallback counter
// when it has none (first id 1 either way).
int32_t NextId(BLPackage* book);
