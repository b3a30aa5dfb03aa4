/* 使用者程式權限 */
CREATE TABLE [dbo].[ADMMG] (
	[MG001] [varchar](10) NOT NULL,
	[MG002] [varchar](20) NOT NULL,
	[MG003] [varchar](1) NULL,
	[MG004] [varchar](1) NULL,
	[MG005] [varchar](1) NULL,
	[MG006] [varchar](1) NULL,
	[MG007] [varchar](1) NULL,
	[MG008] [varchar](1) NULL,
	[MG009] [varchar](1) NULL,
	[MG010] [varchar](1) NULL,
	[MG011] [varchar](1) NULL,
	[MG012] [varchar](1) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_ADMMG] PRIMARY KEY CLUSTERED ([MG001], [MG002]) ON [PRIMARY]
) ON [PRIMARY]
GO
