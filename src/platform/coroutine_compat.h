#pragma once
// The coroutine library's names under tb::coro, whichever header the standard library has:
// <coroutine>, or only <experimental/coroutine> (the WebAssembly toolchain's library).
#if __has_include(<coroutine>)
#include <coroutine>
namespace tb::coro {
using std::coroutine_handle;
using std::noop_coroutine;
using std::suspend_always;
using std::suspend_never;
}  // namespace tb::coro
#else
#include <experimental/coroutine>
namespace tb::coro {
using std::experimental::coroutine_handle;
using std::experimental::noop_coroutine;
using std::experimental::suspend_always;
using std::experimental::suspend_never;
}  // namespace tb::coro
#endif
