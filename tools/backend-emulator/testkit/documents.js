'use strict';
// The documents the desktop client sends, so the tests prove that the schema accepts every one of them
// and answers the shape the client reads. Those the client already sends are read from its own
// .graphql files; the rest are written here the way the client will write them.

const fs = require('node:fs');
const path = require('node:path');

const features = path.join(__dirname, '..', '..', '..', 'src', 'features');
const clientDocument = (feature, operation) =>
  fs.readFileSync(path.join(features, feature, `${operation}.graphql`), 'utf8');

const CheckUserProvider = clientDocument('auth', 'CheckUserProvider');
const signIn = clientDocument('auth', 'signIn');
const ValidateUser = clientDocument('auth', 'ValidateUser');
const signOut = clientDocument('auth', 'sign_out');
const ViewerEvents = clientDocument('events', 'ViewerEvents');
const oauthSignInMutation = clientDocument('auth', 'oauthSignInMutation');

const userPasswordUpdateMutation = `
mutation userPasswordUpdateMutation($input: UserPasswordUpdateInput!) {
  user_password_update(input: $input) {
    ... on User {
      id
      email
      first_name
      last_name
      __typename
    }
    ... on ValidationErrors {
      errors
      __typename
    }
    __typename
  }
}`;

const EventData = `
query EventData($eventId: ID!, $sessionName: String) {
  node(id: $eventId, node_type: EVENT) {
    ... on Event {
      name
      photo {
        small_url
      }
      starts_at
      ends_at
      checkin_sessions {
        id
        name
      }
      lists(checkin_session_name: $sessionName) {
        nodes {
          id
          name
          share_link
          confirmed_count
          participations_count
          present_count
        }
      }
      tickets(checkin_session_name: $sessionName) {
        nodes {
          id
          name
          share_link
          participations_count
          present_count
        }
      }
    }
  }
}`;

const EventLists = `
query EventLists($eventId: ID!) {
  node(id: $eventId, node_type: EVENT) {
    ... on Event {
      lists {
        nodes {
          participations {
            nodes {
              id
              participant_name
              arrived_at
              plus_ones_ids
              plus_ones_count
            }
          }
          id
          name
          share_link
          confirmed_count
          participations_count
          present_count
        }
      }
      tickets {
        nodes {
          participations {
            nodes {
              id
              participant_name
              arrived_at
            }
          }
          id
          name
          share_link
          participations_count
          present_count
        }
      }
    }
  }
}`;

const InvitationDetailsInvitation = `
query InvitationDetails($participationId: ID!) {
  node(id: $participationId, node_type: INVITATION) {
    ... on Invitation {
      id
      inviter_id
      inviter_name
      created_at
      participant_name
      participant_birthday
      participant_cnpj
      participant_cpf
      participant_email
      participant_phone_number
      participant_identity_document_number
      participant_user_id
      arrived_at
      ticket_purchase_item_id
      short_id
      order_id
      checkin_done_by_id
      checkin_done_by_name
      checkin_done_by_email
      buyer_name
      buyer_email
      form_answers {
        id
        question_title
        form_question_id
        content
      }
      ... on Invitation {
        plus_ones_ids
        plus_ones_count
        plus_ones_present_count
      }
    }
  }
}`;

const InvitationDetailsTicket = `
query InvitationDetails($participationId: ID!) {
  node(id: $participationId, node_type: PARTICIPATION_THROUGH_TICKET) {
    ... on ParticipationThroughTicket {
      id
      inviter_id
      inviter_name
      created_at
      participant_name
      participant_birthday
      participant_cnpj
      participant_cpf
      participant_email
      participant_phone_number
      participant_whatsapp
      participant_identity_document_number
      participant_user_id
      participation_channel_name
      participant_address {
        one_line
        city
        state
      }
      participant_gender
      arrived_at
      ticket_purchase_item_id
      short_id
      order_id
      checkin_done_by_id
      checkin_done_by_name
      checkin_done_by_email
      buyer_name
      buyer_email
      form_answers {
        id
        question_title
        form_question_id
        content
      }
      form_submission {
        id
        form {
          id
          name
          request_address
          request_birthday
          request_cnpj
          request_company
          request_cpf
          request_email
          request_gender
          request_identity_document_number
          request_job_title
          request_phone_number
          terms_of_use
        }
      }
    }
  }
}`;

const v2CheckIn = `
mutation v2_check_in($id: String!, $event_id: String!) {
  v2_check_in(input: {id: $id, event_id: $event_id}) {
    __typename
    ... on ParticipationInterface {
      id
      participant_name
      participation_channel_name
    }
    ... on ParticipationThroughTicketCheckin {
      id
      participant_name
      participation_channel_name
      participant_whatsapp
      participant_phone_number
      participant_company
      arrived_at
      inviter_name
      participant_birthday
      participant_cnpj
      participant_cpf
      participant_email
      participant_gender
      participant_identity_document_number
      participant_job_title
      participant_linkedin
      participant_website
      participant_address {
        one_line
        city
        state
      }
    }
    ... on ValidationErrors {
      id
      checkin_code
      errors
    }
  }
}`;

const undoCheckIn = `
mutation undo_check_in($id: String!) {
  undo_check_in(input: {id: $id}) {
    ... on ParticipationInterface {
      id
    }
    ... on ValidationErrors {
      id
      code
      errors
    }
  }
}`;

module.exports = {
  CheckUserProvider,
  signIn,
  ValidateUser,
  signOut,
  oauthSignInMutation,
  userPasswordUpdateMutation,
  ViewerEvents,
  EventData,
  EventLists,
  InvitationDetailsInvitation,
  InvitationDetailsTicket,
  v2CheckIn,
  undoCheckIn,
};
