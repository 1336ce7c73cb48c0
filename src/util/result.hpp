/*
 * Carries either a value or an error through return values. A function returns its value directly
 * or the Failure made by fail(), and both convert implicitly into the Result of its signature.
 * Callers test ok() before they touch value() or error(). TRY makes that test and, on failure,
 * returns the moved-out error as a Failure, which converts into the enclosing Result even when its
 * value type differs. Each context() call on the way up puts another text at the front of the
 * Error's chain.
 */
#pragma once
// Errors are values. An Error carries a chain of context texts, outermost first; its plain
// rendering is the outermost text only, the inner ones stay attached for diagnostics.

#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace quorvel_lib {

class Error {
public:
    Error() = default;
    explicit Error(std::string text) { chain_.push_back(std::move(text)); }

    // Wraps this error in an outer context text; the old text becomes the cause.
    Error context(std::string outer) const&
    {
        Error e = *this;
        e.chain_.insert(e.chain_.begin(), std::move(outer));
        return e;
    }
    Error context(std::string outer) &&
    {
        chain_.insert(chain_.begin(), std::move(outer));
        return std::move(*this);
    }

    const std::string& message() const
    {
        // message() returns a reference, so an Error with an empty chain needs a string that
        // outlives the call.
        static const std::string empty;
        return chain_.empty() ? empty : chain_.front();
    }
    const std::vector<std::string>& chain() const { return chain_; }
    // "outer: cause: root" for diagnostics; never shown where only the plain text belongs.
    std::string full() const
    {
        std::string out;
        for (auto const& t : chain_) {
            if (!out.empty())
                out += ": ";
            out += t;
        }
        return out;
    }

private:
    std::vector<std::string> chain_;
};

template<class E>
struct Failure {
    E error;
};

template<class E>
Failure<std::decay_t<E>> fail(E&& e) { return { std::forward<E>(e) }; }
inline Failure<Error> fail(std::string text) { return { Error(std::move(text)) }; }
inline Failure<Error> fail(char const* text) { return { Error(text) }; }

template<class T, class E = Error>
class [[nodiscard]] Result {
public:
    using ValueType = T;
    using ErrorType = E;

    Result(T value) : v_(std::in_place_index<0>, std::move(value)) { }
    // Takes anything T can be built from, such as a literal for a Result of std::string. T and
    // Result are excluded, so the constructor above and the copy and move constructors handle
    // those.
    template<class U, class = std::enable_if_t<std::is_constructible_v<T, U&&> && !std::is_same_v<std::decay_t<U>, Result> && !std::is_same_v<std::decay_t<U>, T>>>
    Result(U&& value) : v_(std::in_place_index<0>, T(std::forward<U>(value))) { }
    template<class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> f) : v_(std::in_place_index<1>, E(std::move(f.error))) { }

    bool ok() const { return v_.index() == 0; }
    explicit operator bool() const { return ok(); }

    // On a failed Result std::get throws std::bad_variant_access, and so does error() on a
    // successful one.
    T& value() & { return std::get<0>(v_); }
    T const& value() const& { return std::get<0>(v_); }
    T&& value() && { return std::get<0>(std::move(v_)); }
    T* operator->() { return &value(); }
    T const* operator->() const { return &value(); }
    T& operator*() & { return value(); }
    T const& operator*() const& { return value(); }

    E& error() & { return std::get<1>(v_); }
    E const& error() const& { return std::get<1>(v_); }
    E&& error() && { return std::get<1>(std::move(v_)); }

    // Adds a context text to the error, leaving a value untouched.
    Result context(std::string outer) &&
        requires std::is_same_v<E, Error>
    {
        if (ok())
            return std::move(*this);
        return Failure<Error> { std::move(error()).context(std::move(outer)) };
    }

    // Drops T from the type, so the error of a Result<int> can be returned from a function that
    // yields a Result<std::string>.
    Failure<E> release_error() && { return { std::get<1>(std::move(v_)) }; }

private:
    // Index 0 is the value and index 1 the error; building and reading by index keeps them apart
    // even when T and E are the same type.
    std::variant<T, E> v_;
};

struct Unit { };

template<class E>
class [[nodiscard]] Result<void, E> {
public:
    using ValueType = void;
    using ErrorType = E;

    Result() = default;
    template<class F, class = std::enable_if_t<std::is_constructible_v<E, F&&>>>
    Result(Failure<F> f) : err_(E(std::move(f.error))), failed_(true) { }

    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    // Nothing is checked in this form: value() does nothing on a failure, and error() on a success
    // yields the default-made err_.
    void value() const { }
    E& error() & { return err_; }
    E const& error() const& { return err_; }
    E&& error() && { return std::move(err_); }

    Result context(std::string outer) &&
        requires std::is_same_v<E, Error>
    {
        if (ok())
            return std::move(*this);
        return Failure<Error> { std::move(err_).context(std::move(outer)) };
    }

    Failure<E> release_error() && { return { std::move(err_) }; }

private:
    // A successful result still holds an E, so E needs a default constructor.
    E err_ {};
    bool failed_ = false;
};

using VoidResult = Result<void>;

} // namespace quorvel_lib

// Propagates a failure in one line, yielding the value otherwise (GNU statement expression).
#define TRY(expr)                                           \
    ({                                                      \
        auto _quorvel_try = (expr);                         \
        if (!_quorvel_try.ok())                             \
            return std::move(_quorvel_try).release_error(); \
        std::move(_quorvel_try).value();                    \
    })
