#pragma once

#include <QString>

// Who holds a lock file: the lock is a record lock on its first byte, and the
// holder writes one line about itself behind it, for the message a waiting
// station (or sender) shows. The data folder's lock and the senders' locks
// share the form.

// Try to take the lock on the first byte of `fd` without waiting; errno is
// set when it fails.
bool try_lock_first_byte(int fd);

// The holder's line, or empty when there is none to read.
QString lock_holder_text(int fd);

// Writes this process's line (host, process id, `what`, since when) and
// returns it; empty when it could not be written. Best effort: the lock holds
// whether or not its holder can be named.
QString write_lock_holder(int fd, const QString &what);
