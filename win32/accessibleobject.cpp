/*
 * The COM groundwork under an accessible object that wraps the standard one: reference counting,
 * interface lookup, and the helpers that make the standard object, return text and answer
 * WM_GETOBJECT. IDispatch is there only in form, since IAccessible derives from it.
 */
#include "accessibleobject.h"

#include "text.h"

namespace accessible {

HRESULT STDMETHODCALLTYPE Object::QueryInterface(REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    // All three interfaces share one pointer, which keeps the object's COM identity single.
    if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, __uuidof(IAccessible))) {
        *object = static_cast<IAccessible*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG STDMETHODCALLTYPE Object::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_count)); }

ULONG STDMETHODCALLTYPE Object::Release()
{
    // The count is kept in a local, since m_count no longer exists after the delete.
    const LONG count = InterlockedDecrement(&m_count);
    if (count == 0) {
        if (m_standard)
            m_standard->Release();
        delete this;
    }
    return static_cast<ULONG>(count);
}

HRESULT STDMETHODCALLTYPE Object::GetTypeInfoCount(UINT* count)
{
    *count = 0;
    return S_OK;
}

HRESULT STDMETHODCALLTYPE Object::GetTypeInfo(UINT, LCID, ITypeInfo**) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Object::GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) { return E_NOTIMPL; }

HRESULT STDMETHODCALLTYPE Object::Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*)
{
    return E_NOTIMPL;
}

HRESULT Object::text_of(const std::string& text, BSTR* out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // No text is a null BSTR with S_FALSE, not an empty string.
    if (text.empty())
        return S_FALSE;
    const std::wstring wide = text::widen(text);
    *out = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

IAccessible* standard_object(HWND window)
{
    IAccessible* standard = nullptr;
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
        return nullptr;
    return standard;
}

LRESULT hand_over(IAccessible* object, WPARAM wParam)
{
    // LresultFromObject takes the reference it needs, so the creator's is dropped here; if it
    // failed, that destroys the object.
    const LRESULT result = LresultFromObject(__uuidof(IAccessible), wParam, object);
    object->Release();
    return result;
}

} // namespace accessible
