#pragma once
// A form's widgets outlive the form's own members: Qt destroys the children only after the
// form's destructor has run, and a child that loses focus or is hidden on the way (a combo box's
// activated text, a spin box's finished edit) would reach a handler of a half-destroyed form.
class QObject;

// Cuts every connection from a child of form (at any depth) to form itself, lambdas whose
// context is form included. A form whose widgets are connected to its own members calls it
// first thing in its destructor.
void DisconnectChildren(QObject* form);
