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
const userPasswordUpdateMutation = clientDocument('auth', 'userPasswordUpdateMutation');
const ViewerEvents = clientDocument('events', 'ViewerEvents');
const EventData = clientDocument('participants', 'EventData');
const EventLists = clientDocument('participants', 'EventLists');
const InvitationDetailsInvitation = clientDocument('participants', 'InvitationDetailsInvitation');
const InvitationDetailsTicket = clientDocument('participants', 'InvitationDetailsTicket');
const oauthSignInMutation = clientDocument('auth', 'oauthSignInMutation');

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
