/* 預測彙總(二) */
CREATE TABLE [dbo].[POSMG] (
	[MG001] [varchar](20) NOT NULL,
	[MG002] [varchar](20) NOT NULL,
	[MG003] [float] DEFAULT (0) NULL,
	[MG004] [float] DEFAULT (0) NULL,
	[MG005] [float] DEFAULT (0) NULL,
	[MG006] [float] DEFAULT (0) NULL,
	[MG007] [float] DEFAULT (0) NULL,
	[MG008] [float] DEFAULT (0) NULL,
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [int] NULL,
	CONSTRAINT [PK_POSMG] PRIMARY KEY CLUSTERED ([MG001], [MG002]) ON [PRIMARY]
) ON [PRIMARY]
GO
