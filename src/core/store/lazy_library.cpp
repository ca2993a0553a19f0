/*
 * Opens a shared library with dlopen and looks up its functions with dlsym. A message naming the
 * library and the first failure is kept for the caller.
 */
#include "core/store/lazy_library.h"

#include <dlfcn.h>

LazyLibrary::LazyLibrary(const char *soname) : soname_(soname)
{
    // Never closed: its functions are kept in tables for the run.
    handle_ = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        why_ = QString::fromUtf8("nie można wczytać biblioteki %1: %2")
                   .arg(QString::fromLatin1(soname), QString::fromLocal8Bit(dlerror()));
    }
}

void *LazyLibrary::symbol(const char *name)
{
    if (!handle_)
        return nullptr;
    void *address = dlsym(handle_, name);
    // Only the first failure is kept, so load_api reports the earliest missing function, not the
    // last one tried.
    if (!address && why_.isEmpty()) {
        why_ = QString::fromUtf8("biblioteka %1 nie ma funkcji %2")
                   .arg(QString::fromLatin1(soname_), QString::fromLatin1(name));
    }
    return address;
}
