// The automation object model on Windows COM: every object is an IDispatch, every
// member is reached through GetIDsOfNames and Invoke.
#include <windows.h>
#include <oleauto.h>

#include "platform/office/node.hpp"

namespace office {

namespace detail {

namespace {

// Office's MsoAutomationSecurity value that disables every macro of the files that
// automation opens, whatever the user's own macro settings say.
constexpr int mso_automation_security_force_disable = 3;

// Counts this thread's successful initialize() calls not yet paired with uninitialize(). It is
// thread-local because COM is initialised per thread: a count above zero on one thread says
// nothing about another.
thread_local int initialisations = 0;

// Converts UTF-8 to UTF-16 in two passes: the first call only measures, the second fills. The
// length is passed explicitly, so n counts no terminator; a two-byte "é" gives n = 1, a four-byte
// emoji gives 2.
std::wstring wide(const std::string& text) {
  if (text.empty()) return std::wstring();
  const int n = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

// A null pointer or a length of zero or less gives an empty string; com_error relies on this when
// the system has no text for a code.
std::string utf8(const wchar_t* text, int length) {
  if (text == nullptr || length <= 0) return std::string();
  const int n = ::WideCharToMultiByte(CP_UTF8, 0, text, length, nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text, length, out.data(), n, nullptr, nullptr);
  return out;
}

// The length comes from the BSTR's own prefix, so embedded null characters survive. A null BSTR is
// a valid empty string.
std::string utf8(BSTR text) {
  return text == nullptr ? std::string() : utf8(text, static_cast<int>(::SysStringLen(text)));
}

// The system's text for `hr`, like "(-2147221005, 'Invalid class string')".
Error com_error(HRESULT hr, const std::string& detail = std::string()) {
  wchar_t* buffer = nullptr;
  // The system allocates the buffer and stores its address through the cast pointer, so LocalFree
  // must release it. On failure n is 0 and buffer stays null, and the error then carries just the
  // number with an empty text.
  const DWORD n =
      ::FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::string message = utf8(buffer, static_cast<int>(n));
  if (buffer != nullptr) ::LocalFree(buffer);
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.pop_back();
  std::string text = "(" + std::to_string(static_cast<long>(hr)) + ", '" + message + "'";
  if (!detail.empty()) text += ", " + detail;
  return Error(text + ")");
}

// Owns one VARIANT for the time of a call.
struct Variant {
  // The destructor releases whatever v holds at that time, a string or an object reference
  // included. Copying is deleted because two copies would release the same content twice.
  VARIANT v;
  Variant() { ::VariantInit(&v); }
  ~Variant() { ::VariantClear(&v); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
};

class DispatchNode;

// Declared ahead because to_variant needs it before DispatchNode is complete. The pointer it
// returns is borrowed: the Object keeps the reference.
IDispatch* dispatch_of(const Object& object);

// Fills `out` with content of its own, which the caller must release with VariantClear. `out` is
// overwritten without being cleared, so it must hold nothing on entry. When the value is an Object
// without a DispatchNode, this throws and leaves `out` empty.
void to_variant(const Value& value, VARIANT& out) {
  ::VariantInit(&out);
  switch (value.kind()) {
    case Value::Kind::Empty:
      return;
    case Value::Kind::Bool:
      out.vt = VT_BOOL;
      // VARIANT_TRUE is -1, not 1, so a C++ bool can't be stored directly.
      out.boolVal = value.as_bool() ? VARIANT_TRUE : VARIANT_FALSE;
      return;
    case Value::Kind::Int:
      out.vt = VT_I4;
      out.lVal = value.as_int();
      return;
    case Value::Kind::Double:
      out.vt = VT_R8;
      out.dblVal = value.as_double();
      return;
    case Value::Kind::String: {
      const std::wstring w = wide(value.as_string());
      out.vt = VT_BSTR;
      out.bstrVal = ::SysAllocStringLen(w.data(), static_cast<UINT>(w.size()));
      return;
    }
    case Value::Kind::Object: {
      IDispatch* d = dispatch_of(value.as_object());
      // VariantClear will release this pointer, so the variant needs a reference besides the one
      // the Object holds.
      d->AddRef();
      out.vt = VT_DISPATCH;
      out.pdispVal = d;
      return;
    }
  }
}

Value from_variant(VARIANT& v);

// Holds exactly one COM reference for its lifetime. The pointer must not be null, since the
// destructor calls Release without a check.
class DispatchNode : public Node {
 public:
  explicit DispatchNode(IDispatch* dispatch) : dispatch_(dispatch) {}  // takes the reference
  ~DispatchNode() override { dispatch_->Release(); }
  DispatchNode(const DispatchNode&) = delete;
  DispatchNode& operator=(const DispatchNode&) = delete;

  IDispatch* dispatch() const { return dispatch_; }

  Value get(const std::string& member) override { return invoke(member, DISPATCH_PROPERTYGET, {}, {}); }

  void put(const std::string& member, const Value& value) override {
    // The put flag goes alone because invoke compares the flags for equality to choose the
    // property-put layout. The one value becomes the only argument.
    invoke(member, DISPATCH_PROPERTYPUT, {value}, {});
  }

  Value call(const std::string& member, const std::vector<Value>& args, const std::vector<NamedArg>& named) override {
    // Collections such as Documents are properties that Office also lets be called.
    return invoke(member, DISPATCH_METHOD | DISPATCH_PROPERTYGET, args, named);
  }

  // Asks the collection for its enumerator through the reserved id DISPID_NEWENUM, so no name
  // lookup is needed, then fetches the elements one at a time. An element that is no object makes
  // the whole call throw; an empty collection gives an empty list.
  std::vector<Object> items() override {
    Variant result;
    DISPPARAMS none = {nullptr, nullptr, 0, 0};
    EXCEPINFO info{};
    HRESULT hr = dispatch_->Invoke(DISPID_NEWENUM, IID_NULL, LOCALE_USER_DEFAULT,
                                   DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result.v, &info, nullptr);
    if (FAILED(hr)) throw invoke_error(hr, info);
    // Borrowed from result, which keeps it alive until the function returns; only the enumerator
    // obtained from it below needs a Release here.
    IUnknown* unknown = result.v.vt == VT_UNKNOWN    ? result.v.punkVal
                        : result.v.vt == VT_DISPATCH ? result.v.pdispVal
                                                     : nullptr;
    if (unknown == nullptr) throw Error("the object is no collection");
    IEnumVARIANT* items = nullptr;
    hr = unknown->QueryInterface(IID_IEnumVARIANT, reinterpret_cast<void**>(&items));
    if (FAILED(hr)) throw com_error(hr);
    std::vector<Object> list;
    for (;;) {
      // A fresh variant for each element, so the previous one is cleared before Next writes again.
      Variant item;
      ULONG fetched = 0;
      hr = items->Next(1, &item.v, &fetched);
      // Both the normal end (S_FALSE) and a failure leave the loop here. S_FALSE counts as
      // success, so the FAILED test after the Release tells them apart.
      if (hr != S_OK || fetched == 0) break;
      try {
        list.push_back(from_variant(item.v).as_object());
      } catch (...) {
        items->Release();
        throw;
      }
    }
    items->Release();
    if (FAILED(hr)) throw com_error(hr);
    return list;
  }

 private:
  // Only DISP_E_EXCEPTION means the object filled in `info`; other codes are reported by their
  // system text alone. This also frees the strings in `info`, so it may run only once for each
  // failed call.
  static Error invoke_error(HRESULT hr, EXCEPINFO& info) {
    if (hr == DISP_E_EXCEPTION) {
      // A server may postpone filling in the strings until they are asked for, so this must come
      // before they are read.
      if (info.pfnDeferredFillIn != nullptr) info.pfnDeferredFillIn(&info);
      const std::string source = utf8(info.bstrSource);
      const std::string description = utf8(info.bstrDescription);
      // A server reports its error in either scode or wCode and leaves the other zero.
      const HRESULT code = info.scode != 0 ? info.scode : static_cast<HRESULT>(info.wCode);
      ::SysFreeString(info.bstrSource);
      ::SysFreeString(info.bstrDescription);
      ::SysFreeString(info.bstrHelpFile);
      return com_error(hr, "(" + std::to_string(info.wCode) + ", '" + source + "', '" + description + "', " +
                               std::to_string(static_cast<long>(code)) + ")");
    }
    return com_error(hr);
  }

  // Every get, put and call passes through here: names are resolved to ids, arguments packed into
  // variants, the member invoked and its result converted. Ids are looked up anew on each call;
  // nothing is cached.
  Value invoke(const std::string& member, WORD flags, const std::vector<Value>& args,
               const std::vector<NamedArg>& named) {
    // Names in one request: the member first, then its named arguments.
    std::vector<std::wstring> names = {wide(member)};
    for (const NamedArg& n : named) names.push_back(wide(n.name));
    std::vector<LPOLESTR> name_ptrs;
    // Pointers are taken only once `names` is complete, because a later push_back could move the
    // strings.
    for (std::wstring& n : names) name_ptrs.push_back(n.data());
    std::vector<DISPID> ids(names.size());
    HRESULT hr = dispatch_->GetIDsOfNames(IID_NULL, name_ptrs.data(), static_cast<UINT>(name_ptrs.size()),
                                          LOCALE_USER_DEFAULT, ids.data());
    if (FAILED(hr)) throw com_error(hr);

    // rgvarg holds the named arguments first, then the positional ones in reverse.
    const std::size_t count = named.size() + args.size();
    std::vector<VARIANT> slots(count);
    for (std::size_t i = 0; i < named.size(); ++i) to_variant(named[i].value, slots[i]);
    // With args {a, b} and named {x, y}, count is 4: x and y take slots 0 and 1, a goes to slot 3
    // and b to slot 2.
    for (std::size_t i = 0; i < args.size(); ++i) to_variant(args[i], slots[count - 1 - i]);
    // ids[0] is the member itself; the rest match the named arguments in order, and so the first
    // slots.
    std::vector<DISPID> named_ids(ids.begin() + 1, ids.end());
    DISPID put_id = DISPID_PROPERTYPUT;
    DISPPARAMS params{};
    params.rgvarg = count == 0 ? nullptr : slots.data();
    params.cArgs = static_cast<UINT>(count);
    // COM requires the new value of a property put to be passed as a named argument with the id
    // DISPID_PROPERTYPUT.
    if (flags == DISPATCH_PROPERTYPUT) {
      params.rgdispidNamedArgs = &put_id;
      params.cNamedArgs = 1;
    } else {
      params.rgdispidNamedArgs = named_ids.empty() ? nullptr : named_ids.data();
      params.cNamedArgs = static_cast<UINT>(named_ids.size());
    }
    Variant result;
    EXCEPINFO info{};
    UINT bad_arg = 0;
    hr = dispatch_->Invoke(ids[0], IID_NULL, LOCALE_USER_DEFAULT, flags, &params,
                           flags == DISPATCH_PROPERTYPUT ? nullptr : &result.v, &info, &bad_arg);
    // Cleared before the result is checked, so the arguments are released on failure too.
    for (VARIANT& v : slots) ::VariantClear(&v);
    if (FAILED(hr)) throw invoke_error(hr, info);
    // After a put, result was never written and is still empty, so this gives an empty Value.
    return from_variant(result.v);
  }

  IDispatch* dispatch_;
};

IDispatch* dispatch_of(const Object& object) {
  const auto* node = dynamic_cast<const DispatchNode*>(object.node());
  if (node == nullptr) throw Error("type mismatch");
  return node->dispatch();
}

// Copies strings and takes a reference of its own on objects, so the caller still clears `v`.
// Empty and null both become an empty Value.
Value from_variant(VARIANT& v) {
  switch (v.vt) {
    case VT_EMPTY:
    case VT_NULL:
      return Value();
    case VT_BOOL:
      return Value(v.boolVal != VARIANT_FALSE);
    case VT_I1:
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_UI1:
    case VT_UI2: {
      // The narrower integer types are widened to 32 bits, so one Value kind covers them all.
      Variant i4;
      if (FAILED(::VariantChangeType(&i4.v, &v, 0, VT_I4))) throw Error("type mismatch");
      return Value(static_cast<int>(i4.v.lVal));
    }
    case VT_R4:
    case VT_R8: {
      Variant r8;
      if (FAILED(::VariantChangeType(&r8.v, &v, 0, VT_R8))) throw Error("type mismatch");
      return Value(r8.v.dblVal);
    }
    case VT_BSTR:
      return Value(utf8(v.bstrVal));
    case VT_DISPATCH:
      if (v.pdispVal == nullptr) return Value();
      // The new node releases one reference in its destructor, while the variant keeps and
      // releases its own.
      v.pdispVal->AddRef();
      return Value(Object(std::make_shared<DispatchNode>(v.pdispVal)));
    case VT_UNKNOWN: {
      IDispatch* d = nullptr;
      if (v.punkVal == nullptr || FAILED(v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&d)))) {
        throw Error("type mismatch");
      }
      // QueryInterface has already added the reference that the node takes over, so there is no
      // AddRef here.
      return Value(Object(std::make_shared<DispatchNode>(d)));
    }
    // Types without a Value kind, such as dates, currency and arrays, are refused rather than
    // converted.
    default:
      throw Error("type mismatch");
  }
}

}  // namespace

}  // namespace detail

void initialize() {
  const HRESULT hr = ::CoInitialize(nullptr);
  if (FAILED(hr)) throw detail::com_error(hr);
  // CoInitialize also succeeds, with S_FALSE, on a thread already initialised, and that call needs
  // its own CoUninitialize. So each success counts, and a failure does not.
  ++detail::initialisations;
}

void uninitialize() {
  if (detail::initialisations == 0) throw Error("CoInitialize has not been called.");
  --detail::initialisations;
  ::CoUninitialize();
}

// The console's own Ctrl-C handling ends the program here; nothing is registered.
RemovedOnInterruption::RemovedOnInterruption(const std::string&) {}

RemovedOnInterruption::~RemovedOnInterruption() = default;

Object application(const std::string& prog_id, Instance instance) {
  if (detail::initialisations == 0) throw Error("CoInitialize has not been called.");
  CLSID clsid;
  const std::wstring id = detail::wide(prog_id);
  HRESULT hr = ::CLSIDFromProgID(id.c_str(), &clsid);
  if (FAILED(hr)) throw detail::com_error(hr);

  IDispatch* dispatch = nullptr;
  if (instance == Instance::RunningOrNew) {
    IUnknown* running = nullptr;
    // Finding no running instance is no error: dispatch stays null and a new one is created below.
    if (SUCCEEDED(::GetActiveObject(clsid, nullptr, &running)) && running != nullptr) {
      hr = running->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
      running->Release();
      if (FAILED(hr)) dispatch = nullptr;
    }
    if (dispatch == nullptr) {
      hr = ::CoCreateInstance(clsid, nullptr, CLSCTX_LOCAL_SERVER | CLSCTX_INPROC_SERVER, IID_IDispatch,
                              reinterpret_cast<void**>(&dispatch));
      if (FAILED(hr)) throw detail::com_error(hr);
    }
  } else {
    // New accepts only a local server, that is, a separate process. The call can report its
    // outcome for the whole and for the interface separately, so both codes are checked before the
    // pointer is used.
    MULTI_QI query = {&IID_IDispatch, nullptr, S_OK};
    hr = ::CoCreateInstanceEx(clsid, nullptr, CLSCTX_LOCAL_SERVER, nullptr, 1, &query);
    if (FAILED(hr)) throw detail::com_error(hr);
    if (FAILED(query.hr)) throw detail::com_error(query.hr);
    dispatch = static_cast<IDispatch*>(query.pItf);
  }
  // From here the node owns the reference from whichever branch obtained it, so an exception below
  // releases it.
  Object app(std::make_shared<detail::DispatchNode>(dispatch));
  // Before any document is opened: a contractor's file must not run its macros.
  try {
    app.put("AutomationSecurity", detail::mso_automation_security_force_disable);
  } catch (...) {
    // The caller gets no application to quit: an Office started for it would stay.
    try {
      app.call("Quit");
    } catch (const Error&) {
      // The error that is passing through is the one that counts.
    }
    throw;
  }
  return app;
}

}  // namespace office
