CREATE TABLE [dbo].[PURTA] (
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
	[TA007] [char](1) NULL DEFAULT ('N'),
	[TA013] [char](8) NULL,
	[TA014] [varchar](10) NULL,
	[TA016] [char](1) NULL,
	CONSTRAINT [PK_PURTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
