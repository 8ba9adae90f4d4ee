#pragma once
// The lock the tools take on a case file, the same open-file-description lock on the whole file
// that the program takes around its reads and writes of records.
namespace quorvale {

// Locks the whole file open on fd (F_RDLCK shared, F_WRLCK exclusive) for as long as this open
// file description stays open, waiting while another run holds it. Returns 0, or the error that
// stopped it; a file system without locks has nothing to wait for and counts as locked.
int lockWholeFile(int fd, short type);

}  // namespace quorvale
