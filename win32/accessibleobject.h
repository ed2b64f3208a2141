#pragma once

// What every accessible object of Numora's own has in common: the COM plumbing of an
// IAccessible (a reference count, the interfaces it answers for, no type information), the
// system's standard accessible object of a window's client area that it may hand questions to,
// and the text answers in the form MSAA wants. The annotated client objects (accessible.cpp) and
// the objects of a table (tableaccessible.cpp) derive from it and answer the IAccessible
// questions themselves.

#include <windows.h>

#include <oleacc.h>

#include <string>

namespace accessible {

class Object : public IAccessible {
public:
    // IUnknown: IUnknown, IDispatch and IAccessible are this one object. It is created with one
    // reference and deleted with its last, which also releases the standard object it holds.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;

    // IDispatch: none of its own.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override;

protected:
    // `standard`: a reference to the system's standard object, which this object now owns; none
    // for an object that has no window of its own.
    explicit Object(IAccessible* standard = nullptr)
        : m_standard(standard)
    {
    }
    virtual ~Object() = default;

    // A text answer: a copy of `text` for the caller to free, S_FALSE and none for an empty one.
    static HRESULT text_of(const std::string& text, BSTR* out);

    IAccessible* m_standard;

private:
    LONG m_count { 1 };
};

// The system's standard accessible object of the window's client area, with a reference for
// the caller; none where the system has none.
IAccessible* standard_object(HWND window);

// The answer to WM_GETOBJECT that hands `object` to the screen reader that asked; the caller's
// reference is released.
LRESULT hand_over(IAccessible* object, WPARAM wParam);

} // namespace accessible
