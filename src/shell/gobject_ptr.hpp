/*
 * Deleters that let unique_ptr release GLib objects, strings and errors, each with its matching
 * function.
 */
#pragma once
// Ownership of GLib objects and strings through unique_ptr.

#include <glib-object.h>

#include <memory>

namespace quorvel_lib::shell {

struct GObjectUnref {
    void operator()(gpointer p) const { if (p) g_object_unref(p); }
};
// Takes over a reference the caller already owns; a borrowed object needs g_object_ref first.
template<class T>
using GObjectPtr = std::unique_ptr<T, GObjectUnref>;

struct GFree {
    void operator()(gpointer p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFree>;

struct GErrorFree {
    void operator()(GError* e) const { if (e) g_error_free(e); }
};
using GErrorPtr = std::unique_ptr<GError, GErrorFree>;

} // namespace quorvel_lib::shell
