/*
 * Hands out a book's next id; a null book gets 0.
 */
#include "id_generator.h"

#include "package_records.h"

int32_t NextId(BLPackage* book) {
  if (!book) return 0;
  if (book->idCounter) return book->idCounter->Take();
  return ++book->fallbackId;
}
