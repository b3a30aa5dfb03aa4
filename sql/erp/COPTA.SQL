CREATE TABLE [dbo].[COPTA] (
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
	[TA004] [varchar](10) NULL,
	[TA007] [varchar](4) NULL,
	[TA013] [char](8) NULL,
	[TA015] [varchar](10) NULL,
	[TA016] [char](1) NULL,
	[TA019] [char](1) NULL DEFAULT ('N'),
	[TA022] [char](1) NULL,
	[TA026] [numeric](8, 4) NULL,
	CONSTRAINT [PK_COPTA] PRIMARY KEY CLUSTERED ([TA001], [TA002]) ON [PRIMARY]
) ON [PRIMARY]
GO
