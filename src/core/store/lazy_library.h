#pragma once

#include <QString>

// A C library opened at its first use rather than linked into the program.
// A linked library is loaded and bound at every start of the program (and
// of `waga report`, `waga verify`), together with the libraries it needs in
// turn: the workbooks' writer, the archive's zip, the remote log's ODBC, the
// QR code and the journal's SHA-256 cost each start although most runs use
// none of them.
//
// An API table is a struct of function pointers named after the library's
// functions; its loader opens the library by the name the build linked it
// with (its soname) and resolves every function at once, so that a table
// handed out is whole. A library that cannot be opened is told once, in
// words that name it, and every use then fails with those words.
class LazyLibrary
{
public:
    explicit LazyLibrary(const char *soname);

    bool opened() const { return handle_ != nullptr; }
    const QString &why() const { return why_; }

    // Resolves `name` into `slot`; false (and why() says which) when the
    // library is not open or lacks it.
    template <typename F> bool resolve(const char *name, F *slot)
    {
        void *address = symbol(name);
        *slot = reinterpret_cast<F>(address);
        return address != nullptr;
    }

private:
    void *symbol(const char *name);

    const char *soname_;
    void *handle_ = nullptr;
    QString why_;
};

// An API table with the words of its failure: `api` is null when the
// library or one of its functions is missing.
template <typename Api> struct LoadedApi
{
    Api table;
    bool whole = false;
    QString why;

    const Api *api() const { return whole ? &table : nullptr; }
};

// Fills the table of `soname` with `resolve_all(LazyLibrary &, Api &)`,
// which resolves each function and says whether all were found.
template <typename Api, typename ResolveAll>
LoadedApi<Api> load_api(const char *soname, ResolveAll resolve_all)
{
    LoadedApi<Api> loaded;
    LazyLibrary library(soname);
    if (library.opened() && resolve_all(library, loaded.table))
        loaded.whole = true;
    else
        loaded.why = library.why();
    return loaded;
}

// For a table made from an X-macro list of a library's functions: a member
// named and typed after each function, and its resolution in the
// `resolve_all(LazyLibrary &library, Api &api)` of load_api:
//
//   #define ZIP_FUNCTIONS(X) X(zip_open) X(zip_close)
//   struct ZipApi { ZIP_FUNCTIONS(WAGA_API_MEMBER) };
//   ... [](LazyLibrary &library, ZipApi &api) { return true ZIP_FUNCTIONS(WAGA_API_RESOLVE); }
#define WAGA_API_MEMBER(function) decltype(&::function) function = nullptr;
#define WAGA_API_RESOLVE(function) &&library.resolve(#function, &api.function)
