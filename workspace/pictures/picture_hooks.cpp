/*
 * Fills two toolbox callbacks and one document command hook with lambdas that open the picture
 * dialogs. The toolbox callbacks ask activeDoc at each call, so they follow a change of the active
 * design, and they prefer that design's own dialog parent to the given window.
 */
#include "workspace/pictures/picture_hooks.h"

#include <QPointer>

#include "core/objects/cd_image.h"
#include "workspace/document/doc_command_hooks.h"
#include "workspace/document/doc_context.h"
#include "workspace/editors/frm_toolbox.h"
#include "workspace/pictures/frm_img_transform.h"
#include "workspace/pictures/frm_large_picture_ask.h"
#include "workspace/pictures/frm_pic_resize.h"

void InstallPictureDialogs(TfrmToolbox& toolbox, std::function<TDocContext*()> activeDoc, QWidget* window) {
  // The hooks outlive no window they show over: a window that is gone shows them over none.
  const QPointer<QWidget> parent(window);
  toolbox.OnPictureEffects = [activeDoc, parent](TCDImage& picture) {
    // An empty activeDoc function counts as no design, and the callback then answers false without
    // opening a dialog.
    TDocContext* doc = activeDoc ? activeDoc() : nullptr;
    return doc && ExecuteImageEffects(*doc, picture, doc->DialogParent() ? doc->DialogParent() : parent.data());
  };
  toolbox.OnPictureResize = [activeDoc, parent](TCDImage& picture) {
    TDocContext* doc = activeDoc ? activeDoc() : nullptr;
    return doc && ExecutePictureResize(*doc, picture, doc->DialogParent() ? doc->DialogParent() : parent.data());
  };
  // This hook ignores its document argument and shows the question over the given window.
  DocCommandHooks().AskLargePicture = [parent](TfrmDoc&, TCDImage& picture, TCDSide& side) {
    return CheckLargePicture(picture, side, parent);
  };
}
