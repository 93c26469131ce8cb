#include "hosts/viewhost/s_gl_canvas.h"

#include <cstring>

#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include "hosts/viewhost/child_windows.h"

namespace s_core::s_viewhost {
namespace {

// X protocol error codes, which the surface logs.
constexpr uint32_t bad_window = 3;
constexpr uint32_t bad_match = 8;
constexpr uint32_t bad_alloc = 11;

wxGLAttributes wanted_attributes() {
  wxGLAttributes attributes;
  attributes.PlatformDefaults().RGBA().DoubleBuffer().MinRGBA(8, 8, 8, 8).Depth(0).Stencil(0).EndList();
  return attributes;
}

// The canvas still needs a visual when the display offers no such format;
// the surface's set-up then stops at choose_format.
wxGLAttributes usable_attributes() {
  if (wxGLCanvas::IsDisplaySupported(wanted_attributes()))
    return wanted_attributes();
  wxGLAttributes fallback;
  fallback.PlatformDefaults().Defaults().EndList();
  return fallback;
}

Display* x_display() {
  return gdk_x11_get_default_xdisplay();
}

const char* gl_text(GLenum name) {
  const auto* text = reinterpret_cast<const char*>(glGetString(name));
  return text ? text : "";
}

// Whether a space-separated list holds the word.
bool has_word(const char* list, const char* word) {
  const size_t length = std::strlen(word);
  for (const char* at = std::strstr(list, word); at; at = std::strstr(at + 1, word))
    if ((at == list || at[-1] == ' ') && (at[length] == ' ' || at[length] == '\0'))
      return true;
  return false;
}

bool fail(uint32_t* error, uint32_t code) {
  *error = code;
  return false;
}

} // namespace

s_gl_canvas::s_gl_canvas(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                         const wxString& name)
    : wxGLCanvas(parent, usable_attributes(), id, pos, size, style | wxWANTS_CHARS, name),
      m_format_supported(wxGLCanvas::IsDisplaySupported(wanted_attributes())) {}

s_gl_canvas::~s_gl_canvas() {
  close();
}

bool s_gl_canvas::open_drawable(uint32_t* error) {
  if (!GetXWindow())
    gtk_widget_realize(GetHandle());
  const Window window = GetXWindow();
  if (!window)
    return fail(error, bad_window);
  // The toolkit may lay the canvas out later than it made its window: the
  // window gets the canvas's size now, so that the surface binds to the size
  // it will draw at.
  const wxSize size = GetClientSize();
  if (size.x > 0 && size.y > 0) {
    XResizeWindow(x_display(), window, unsigned(size.x), unsigned(size.y));
    XSync(x_display(), False);
  }
  return true;
}

bool s_gl_canvas::choose_format(uint32_t* error) {
  return (m_format_supported && GetGLXFBConfig()) || fail(error, bad_match);
}

bool s_gl_canvas::set_format(uint32_t* error) {
  // The X window was made with the format's visual, or GL cannot draw on it.
  const auto* visual = static_cast<const XVisualInfo*>(GetXVisualInfo());
  XWindowAttributes window{};
  if (!visual || !XGetWindowAttributes(x_display(), GetXWindow(), &window) || !window.visual ||
      XVisualIDFromVisual(window.visual) != visual->visualid)
    return fail(error, bad_match);
  return true;
}

bool s_gl_canvas::create_context(uint32_t* error) {
  if (!m_context)
    m_context = new wxGLContext(this);
  return m_context->IsOK() || fail(error, bad_alloc);
}

bool s_gl_canvas::create_thread_context(uint32_t* error) {
  if (!m_context || !m_context->IsOK())
    return fail(error, bad_alloc);
  if (!m_thread_context)
    m_thread_context = new wxGLContext(this, m_context);
  return m_thread_context->IsOK() || fail(error, bad_alloc);
}

bool s_gl_canvas::make_current(uint32_t* error) {
  return (m_context && m_context->SetCurrent(*this)) || fail(error, bad_match);
}

bool s_gl_canvas::describe_format(uint32_t* error) {
  GLXFBConfig* config = GetGLXFBConfig();
  if (!config)
    return fail(error, bad_match);
  const auto value = [&](int name) {
    int v = -1;
    glXGetFBConfigAttrib(x_display(), *config, name, &v);
    return v;
  };
  const bool asked_for = (value(GLX_RENDER_TYPE) & GLX_RGBA_BIT) && value(GLX_DOUBLEBUFFER) == True &&
                         value(GLX_RED_SIZE) == 8 && value(GLX_GREEN_SIZE) == 8 &&
                         value(GLX_BLUE_SIZE) == 8 && value(GLX_ALPHA_SIZE) == 8;
  return asked_for || fail(error, bad_match);
}

bool s_gl_canvas::make_thread_context_current() {
  return m_thread_context && m_thread_context->IsOK() && m_thread_context->SetCurrent(*this);
}

void s_gl_canvas::release_thread_context() {
  if (glXGetCurrentContext())
    glXMakeContextCurrent(x_display(), None, None, nullptr);
}

bool s_gl_canvas::swap_buffers() {
  return m_context && SwapBuffers();
}

void s_gl_canvas::close() {
  release_thread_context();
  delete m_context;
  m_context = nullptr;
  delete m_thread_context;
  m_thread_context = nullptr;
}

void* s_gl_canvas::get_proc_address(const char* name) {
  return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

const char* s_gl_canvas::vendor() {
  return gl_text(GL_VENDOR);
}

const char* s_gl_canvas::renderer() {
  return gl_text(GL_RENDERER);
}

const char* s_gl_canvas::version() {
  return gl_text(GL_VERSION);
}

void s_gl_canvas::AddChild(wxWindowBase* child) {
  wxGLCanvas::AddChild(child);
  if (child->IsTopLevel())
    return;
  keep_above_gl(static_cast<wxWindow*>(child));
}

const char* s_gl_canvas::extensions() {
  return gl_text(GL_EXTENSIONS);
}

// Mesa's drivers copy a part of the back buffer to the window without
// swapping, so the back buffer keeps the frame and a frame may repaint only
// what changed; others leave the back buffer undefined after a swap.
bool s_gl_canvas::can_present_region() {
  if (!m_context || !GetXWindow())
    return false;
  if (!m_copy_sub_buffer_asked) {
    m_copy_sub_buffer_asked = true;
    const char* extensions = glXQueryExtensionsString(x_display(), DefaultScreen(x_display()));
    if (extensions && has_word(extensions, "GLX_MESA_copy_sub_buffer"))
      m_copy_sub_buffer = reinterpret_cast<copy_sub_buffer_fn>(
          glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
  }
  return m_copy_sub_buffer != nullptr;
}

bool s_gl_canvas::present_region(int x, int y, int width, int height) {
  if (!can_present_region())
    return false;
  // The software driver's image of the drawable can lag a change of its
  // size, and the server then refuses the copy (BadValue), which would end
  // the program: the error is caught, and frames are swapped whole from then
  // on.
  GdkDisplay* display = gdk_display_get_default();
  gdk_x11_display_error_trap_push(display);
  m_copy_sub_buffer(x_display(), GetXWindow(), x, y, width, height);
  if (gdk_x11_display_error_trap_pop(display) == 0)
    return true;
  m_copy_sub_buffer = nullptr;
  return false;
}

} // namespace s_core::s_viewhost
