// A process-wide service that tests can replace: Current() is the installed replacement,
// or the real implementation (I::Real()) when none is installed.
#pragma once

namespace shell {

template <typename I>
class Replaceable {
 public:
  static I& Current() { return installed_ != nullptr ? *installed_ : I::Real(); }
  // Installs `replacement` (null: the real one again) and returns the previous one.
  static I* Install(I* replacement) {
    I* previous = installed_;
    installed_ = replacement;
    return previous;
  }

 protected:
  ~Replaceable() = default;

 private:
  static inline I* installed_ = nullptr;
};

// Installs a replacement for the lifetime of the guard.
template <typename I>
class ScopedInstall {
 public:
  explicit ScopedInstall(I& replacement) : previous_(I::Install(&replacement)) {}
  ~ScopedInstall() { I::Install(previous_); }
  ScopedInstall(const ScopedInstall&) = delete;
  ScopedInstall& operator=(const ScopedInstall&) = delete;

 private:
  I* previous_;
};

}  // namespace shell
