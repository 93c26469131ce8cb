#pragma once
#include <atomic>
#include <iterator>
#include <list>
#include <memory>
#include <typeinfo>

namespace s_core {

// A callable with the event's argument types. Subscribers are deleted by the hub
// that owns them, which may live in another module, so the destructor is virtual.
template <class... A> class tpl_i_delegate {
public:
  virtual void invoke(A... args) = 0;
  virtual ~tpl_i_delegate() = default;
};

template <class... A> class tpl_s_delegate;

// Forwards to one member function of one object. The target is not owned: whoever
// subscribed it removes the subscription before the target goes away.
template <class C, class... A> class tpl_s_methode_delegate_object : public tpl_i_delegate<A...> {
public:
  using methode_type = void (C::*)(A...);

  tpl_s_methode_delegate_object(C* target, methode_type methode) : m_target(target), m_methode(methode) {}

  // UBSan's vptr check misreads a call through a member of a non-primary base
  // (the pointer is already adjusted to that base), so it is off for this call.
  __attribute__((no_sanitize("vptr"))) void invoke(A... args) override { (m_target->*m_methode)(args...); }

private:
  template <class...> friend class tpl_s_delegate;

  C* m_target;
  methode_type m_methode;
};

// An event: an ordered list of subscribers, all called by invoke. The hub owns
// every subscriber handed to add and frees it in remove, clear or its destructor.
//
// A handler may add or remove subscribers of the hub that is calling it, clear it
// or fire it again. Subscribers added during a firing are first called by the next
// one; removed ones are not called any more, and their objects are freed when the
// outermost firing ends, so the walk never touches freed memory. A handler must not
// destroy the hub itself.
//
// No lock: the owner keeps list changes from overlapping firings on other threads.
// Two threads may fire the same hub at once (the alarm sound is fired from the
// dispatcher and from a bottom search) only while nothing changes its list: no
// handler of either firing and no other thread adds, removes or clears meanwhile.
// The firing depth is atomic for that case. A handler that changes the list needs
// the hub to be fired on one thread at a time; an owner that cannot promise either
// wraps the hub with a lock, as the links' receive event does.
template <class... A> class tpl_s_delegate : public tpl_i_delegate<A...> {
public:
  using subscriber_type = tpl_i_delegate<A...>;

  tpl_s_delegate() = default;
  tpl_s_delegate(const tpl_s_delegate&) = delete;
  tpl_s_delegate& operator=(const tpl_s_delegate&) = delete;
  ~tpl_s_delegate() override { clear(); }

  // Calls every subscriber in subscription order; an exception from one ends the walk.
  void invoke(A... args) override {
    if (m_list.empty())
      return;
    s_firing firing(*this);
    const auto last = std::prev(m_list.end());
    for (auto it = m_list.begin();; ++it) {
      if (!it->removed)
        it->subscriber->invoke(args...);
      if (it == last)
        break;
    }
  }

  // Appends a subscriber created on the heap; the hub owns it from here on, even
  // when the append itself fails.
  void add(subscriber_type* subscriber) {
    std::unique_ptr<subscriber_type> owned(subscriber);
    if (owned)
      m_list.push_back(s_entry{std::move(owned)});
  }

  // Frees the first subscriber that is exactly a method object of C bound to this
  // target and member function; later duplicates stay. On this ABI a member
  // pointer compares its function (or vtable slot) and its this-adjustment.
  template <class C> bool remove(C* target, void (C::*methode)(A...)) {
    using methode_object = tpl_s_methode_delegate_object<C, A...>;
    for (auto it = m_list.begin(); it != m_list.end(); ++it) {
      if (it->removed)
        continue;
      subscriber_type& subscriber = *it->subscriber;
      if (typeid(subscriber) != typeid(methode_object))
        continue;
      const auto& bound = static_cast<const methode_object&>(subscriber);
      if (bound.m_target == target && bound.m_methode == methode) {
        drop(it);
        return true;
      }
    }
    return false;
  }

  // Frees every subscriber in list order.
  void clear() {
    if (m_firing.load() != 0) {
      for (auto& entry : m_list)
        entry.removed = true;
      m_removed_pending = true;
      return;
    }
    while (!m_list.empty())
      m_list.pop_front();
  }

private:
  struct s_entry {
    std::unique_ptr<subscriber_type> subscriber;
    bool removed = false; // taken out during a firing, freed when it ends
  };

  // Counts a running invoke; the outermost one frees what was removed meanwhile.
  class s_firing {
  public:
    explicit s_firing(tpl_s_delegate& hub) : m_hub(hub) { m_hub.m_firing.fetch_add(1); }
    ~s_firing() {
      if (m_hub.m_firing.fetch_sub(1) == 1 && m_hub.m_removed_pending)
        m_hub.purge();
    }
    s_firing(const s_firing&) = delete;
    s_firing& operator=(const s_firing&) = delete;

  private:
    tpl_s_delegate& m_hub;
  };

  using iterator = typename std::list<s_entry>::iterator;

  void drop(iterator it) {
    if (m_firing.load() != 0) {
      it->removed = true;
      m_removed_pending = true;
    } else {
      m_list.erase(it);
    }
  }

  void purge() {
    m_removed_pending = false;
    for (auto it = m_list.begin(); it != m_list.end();)
      it = it->removed ? m_list.erase(it) : std::next(it);
  }

  std::list<s_entry> m_list;
  std::atomic<unsigned> m_firing{0};
  bool m_removed_pending = false;
};

// Subscribes (on) or removes a member function of `target` on a hub; the hub
// owns the subscriber it makes.
template <class C, class... A>
void hook(tpl_s_delegate<A...>& hub, C* target, void (C::*handler)(A...), bool on) {
  if (on)
    hub.add(new tpl_s_methode_delegate_object<C, A...>(target, handler));
  else
    hub.remove(target, handler);
}

// The names every module uses, one per argument count.
template <class A1> using tpl_i_delegate1 = tpl_i_delegate<A1>;
template <class A1, class A2> using tpl_i_delegate2 = tpl_i_delegate<A1, A2>;
template <class A1, class A2, class A3> using tpl_i_delegate3 = tpl_i_delegate<A1, A2, A3>;
template <class A1, class A2, class A3, class A4> using tpl_i_delegate4 = tpl_i_delegate<A1, A2, A3, A4>;

template <class C, class A1> using tpl_s_methode_delegate_object1 = tpl_s_methode_delegate_object<C, A1>;
template <class C, class A1, class A2>
using tpl_s_methode_delegate_object2 = tpl_s_methode_delegate_object<C, A1, A2>;
template <class C, class A1, class A2, class A3>
using tpl_s_methode_delegate_object3 = tpl_s_methode_delegate_object<C, A1, A2, A3>;
template <class C, class A1, class A2, class A3, class A4>
using tpl_s_methode_delegate_object4 = tpl_s_methode_delegate_object<C, A1, A2, A3, A4>;

template <class A1> using tpl_s_delegate1 = tpl_s_delegate<A1>;
template <class A1, class A2> using tpl_s_delegate2 = tpl_s_delegate<A1, A2>;
template <class A1, class A2, class A3> using tpl_s_delegate3 = tpl_s_delegate<A1, A2, A3>;
template <class A1, class A2, class A3, class A4> using tpl_s_delegate4 = tpl_s_delegate<A1, A2, A3, A4>;

} // namespace s_core
