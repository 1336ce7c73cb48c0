#pragma once
// Collects the TypeScript declarations of the records that procedures use, so the page's
// bindings are derived from the same descriptions that read and write the records.

#include <map>
#include <string>
#include <vector>

namespace quorvel_lib::records {

class TypeRegistry {
public:
    bool has(std::string const& name) const { return decls_.count(name) != 0; }
    // Reserves the name first so that recursive descriptions terminate.
    void reserve(std::string const& name)
    {
        if (decls_.emplace(name, std::string {}).second)
            order_.push_back(name);
    }
    void define(std::string const& name, std::string decl) { decls_[name] = std::move(decl); }

    std::string render() const
    {
        std::string out;
        for (auto const& name : order_)
            out += decls_.at(name) + "\n\n";
        return out;
    }

private:
    std::map<std::string, std::string> decls_;
    std::vector<std::string> order_;
};

} // namespace quorvel_lib::records
