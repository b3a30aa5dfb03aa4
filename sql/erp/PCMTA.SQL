CREATE TABLE [dbo].[PCMTA] (
	[COMPANY] [varchar](10) NULL,
	[CREATOR] [varchar](10) NULL,
	[USR_GROUP] [varchar](10) NULL,
	[CREATE_DATE] [varchar](8) NULL,
	[MODIFIER] [varchar](10) NULL,
	[MODI_DATE] [varchar](8) NULL,
	[FLAG] [numeric](3, 0) NULL,
	[TA001] [char](4) NOT NULL,
	[TA002] [char](11) NOT NULL,
	[TA003] [char](8) NULL,
	[TA004] [char](8) NULL,
	[TA006] [char](4) NULL,
	[TA007] [char](11) NULL,
	[TA010] [char](1) NULL DEFAULT ('N'),
	[TA011] [varchar](10) NULL,
	[TA012] [char](1) NULL DEFAULT ('N'),
	[TA013] [char](1) NULL,
	CONSTRAINT [PK_PCMTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
