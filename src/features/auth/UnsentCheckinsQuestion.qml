import QtQuick
import Orvo.Ui

// The question asked before any sign-out that would let this account's check-ins go unsent: those
// taken without the server that have not reached it yet. Nothing happens unless the operator agrees;
// with nothing to lose, nothing is asked.
QtObject {
    // count: the check-ins that would be lost; leave: what to do once the operator agreed.
    function ask(count, leave) {
        if (count <= 0) {
            leave()
            return
        }
        Dialogs.showTwoButtonDialog({
            title: "Sair sem enviar os check-ins?",
            message: "Estes check-ins foram feitos sem conexão e ainda não chegaram ao servidor. "
                     + "Se você sair, eles serão descartados: ",
            highlight: count === 1 ? "1 check-in aguardando envio." : count + " check-ins aguardando envio.",
            height: 210
        }, {
            label: "Continuar conectado", background: Theme.primary, labelColor: "white",
            action: () => {}
        }, {
            label: "Sair e descartar", background: "white", labelColor: Theme.errorRed,
            action: leave
        })
    }
}
