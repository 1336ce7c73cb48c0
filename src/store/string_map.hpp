#pragma once
// A JSON object read as a map from text to values of one kind: every member's value must read
// as that kind, or the whole map fails.

#include <map>
#include <string>

#include "records/record.hpp"
#include "records/text_writer.hpp"

namespace quorvel_lib::records {

template<class T>
struct Codec<std::map<std::string, T>> {
    static bool read(Json const& j, std::map<std::string, T>& out, ReadError& err)
    {
        if (!j.is_object())
            return false;
        out.clear();
        for (auto it = j.begin(); it != j.end(); ++it) {
            T value {};
            if (!Codec<T>::read(it.value(), value, err)) {
                err.path.insert(err.path.begin(), it.key());
                return false;
            }
            out.emplace(it.key(), std::move(value));
        }
        return true;
    }
    static Json write(std::map<std::string, T> const& m)
    {
        Json out = Json::object();
        for (auto const& [key, value] : m)
            out[key] = Codec<T>::write(value);
        return out;
    }
    static std::string ts(TypeRegistry& r) { return "{ [key in string]: " + Codec<T>::ts(r) + " }"; }
};

// The map keeps its keys in the order in which the tree keeps an object's members.
template<class T>
struct TextWriter<std::map<std::string, T>> {
    static bool append(std::map<std::string, T> const& m, std::string& out)
    {
        out += '{';
        bool first = true;
        for (auto const& [key, value] : m) {
            if (!first)
                out += ',';
            first = false;
            if (!append_json_string(key, out))
                return false;
            out += ':';
            if (!TextWriter<T>::append(value, out))
                return false;
        }
        out += '}';
        return true;
    }
};

} // namespace quorvel_lib::records
