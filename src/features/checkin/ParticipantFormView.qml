import QtQuick
import Orvo.Ui

// "Informações do formulário": what the participant answered in the event's form, one line each.
Flickable {
    id: form
    // The participant as the details controller describes it (ParticipantDetailsView).
    property var details
    contentHeight: formCard.implicitHeight + 48
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    WheelScroll { flickable: form }
    Card {
        id: formCard
        x: 24
        y: 24
        width: form.width - 48
        LabelledLines {
            pairs: form.details ? [["Nome completo", form.details.name],
                                   ["E-mail", form.details.formEmail],
                                   ["Telefone", form.details.formPhone],
                                   ["CPF", form.details.formCpf],
                                   ["RG", form.details.formDocument],
                                   ["Nascimento", form.details.formBirthday],
                                   ["Endereço", form.details.formAddress]] : []
        }
    }
}
